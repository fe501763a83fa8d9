#include "texture/slice.h"

std::unordered_map<texture_slice*, texture_slice*> texture_slice::reconstruct_registry(100);
