#pragma once
// Keeps the word processors running between documents: starting one costs more than most
// documents take to lay out. A spent instance (100 documents, any failure, a timeout) is quit and
// the next document gets a fresh one. Conversions side by side each take an instance of their
// own, on a profile of its own.

#include <chrono>
#include <memory>

#include "convert/office_instance.h"

namespace veltrane::convert {

// Documents one instance handles before it is replaced.
inline constexpr int kDocumentsPerOffice = 100;

// A kept instance, or a new one started within `timeout`. Throws ConversionError.
std::unique_ptr<OfficeInstance> TakeOffice(std::chrono::seconds timeout);
// Keeps the instance for the next document unless it failed or is spent.
void GiveBackOffice(std::unique_ptr<OfficeInstance> office);
// Quits the instances kept for the next documents (at the end of a run or of the program).
void ShutDownOffice();

}  // namespace veltrane::convert
