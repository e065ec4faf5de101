// Storage for the sprite batch registry: constructed empty before main runs, destroyed at exit
// without owning or freeing a batch. No code of this project registers one; the registry is for a
// program that links the library. The shared constants come with shared.h, one copy per unit.
#include "shared.h"

std::list<QuadGroup*> QuadGroup::quad_group_list;
