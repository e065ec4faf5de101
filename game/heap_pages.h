// heap_pages.h — the demo's heap laid out at start so that the graphics driver's copies of the
// sky's textures (tens of MiB, written once at start-up) land in huge pages: a few hundred page
// faults instead of thousands. Changes where memory lies, never what is drawn.
#pragma once

// Call first thing in main, before any thread starts. Does nothing where the allocator or the
// kernel declines (and under a sanitizer, whose allocator is its own).
void AskHugePagesForTheHeap();
