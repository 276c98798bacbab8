#pragma once
// Keeps one word processor running between documents: starting one costs more than most
// documents take to lay out. A spent instance (100 documents, any failure, a timeout) is quit and
// the next document gets a fresh one. One conversion runs at a time; the supply is still guarded.

#include <chrono>
#include <memory>

#include "convert/office_instance.h"

namespace veltrane::convert {

// Documents one instance handles before it is replaced.
inline constexpr int kDocumentsPerOffice = 100;

// The running instance, or a new one started within `timeout`. Throws ConversionError.
std::unique_ptr<OfficeInstance> TakeOffice(std::chrono::seconds timeout);
// Keeps the instance for the next document unless it failed or is spent.
void GiveBackOffice(std::unique_ptr<OfficeInstance> office);
// Quits the instance kept for the next document (at the end of the program).
void ShutDownOffice();

}  // namespace veltrane::convert
