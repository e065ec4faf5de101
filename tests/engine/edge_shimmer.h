/* edge_shimmer.h — how steady the cloud layer's far edge stays when the view pans: the edge
   found in the picture column by column (wherever it lies, a straight row or the corner of the
   layer seen on a diagonal), each of its pixels compared with where its line of sight lands one
   degree later. Needs the demo started (STARTUP) in a real window; shared by the suite and
   game_view_bench. */
#ifndef SKY_TESTS_EDGE_SHIMMER_H
#define SKY_TESTS_EDGE_SHIMMER_H

#include <cstdint>
#include <vector>

struct PanChange {
  long pixels = 0;   // pixels compared
  long over_16 = 0;  // of them, changed by more than 16 levels in some channel
  long over_8 = 0;   // ... by more than 8
  int worst = 0;     // the largest change, in levels
  double mean = 0;   // mean change over channels and pixels, in levels
  double Share16() const { return pixels ? static_cast<double>(over_16) / pixels : 0; }
  double Share8() const { return pixels ? static_cast<double>(over_8) / pixels : 0; }
};

struct EdgeShimmer {
  int columns = 0;      // columns where the edge was found
  int lowest_row = -1;  // the edge's lowest and highest rows (bottom up), -1 when not found
  int highest_row = -1;
  PanChange edge;       // the edge's own pixels, one a column
  PanChange near_edge;  // the edge and 3 rows each side of it
  PanChange above;      // the clouds 4-50 rows over the edge
};

// The demo's day at sun angle `sun` (stepped there as DayAt does, unless it is there already),
// the camera level at `yaw`: the frame, the frame panned one degree right, and the frame without
// the cloud layer (to find the edge: in each column the lowest run of rows above the horizon
// where the layer shows).
EdgeShimmer MeasureEdgeShimmer(double sun, float yaw, std::vector<std::uint8_t>* first = nullptr,
                               std::vector<std::uint8_t>* panned = nullptr);

#endif
