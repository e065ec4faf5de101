// sky_globals.cpp — storage for the demo's program-wide state.
// Everything starts at zero (no entity) except the day-night values, which start at noon.
#include "sky.h"

#define SKY_DEFINE_ENTITY(name) Entity name = nullptr;
#define SKY_DEFINE_TEXTURE(name) Texture name = nullptr;
SKY_ENTITY_HANDLES(SKY_DEFINE_ENTITY)
SKY_TEXTURE_HANDLES(SKY_DEFINE_TEXTURE)

std::int32_t MOUSEX = 0, MOUSEY = 0;
std::int32_t MOUSEX2 = 0, MOUSEY2 = 0;
std::int32_t CAMERAPITCH = 0, CAMERAYAW = 0;

double SUNANGLE = 90.0;
double STARALPHA = 1.0;
double SUNALPHA = 0.0;
int STARBIT = 0;
int SUNBIT = 0;

int VERTEXBUFFER[PATCHMAX + 1][PATCHMAX + 1] = {};
