#pragma once
// Memory for the values of the object model. A large document makes hundreds of thousands of
// small values; taking them from large blocks, with a free list per size, costs far less than one
// heap allocation each. Blocks stay with the program for later documents. Sanitizer builds use
// the plain heap so that use-after-free is still caught.

#include <cstddef>

namespace veltrane::pdf {

void* AllocateObjectMemory(std::size_t size);
void FreeObjectMemory(void* memory);

}  // namespace veltrane::pdf
