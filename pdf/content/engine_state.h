#pragma once
// State that TPDFEngine keeps per open document and per handed-out ID. Shared by the engine's
// topic files; nothing outside pdf/content needs it.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "pdf/core/document.h"

namespace veltrane::pdf {

enum class EngineObjectKind : std::uint8_t { Document, Outline, Font, Image, CapturedPage };

// One ID handed out by the engine. Outline items are named by object number and generation and
// resolved on each use, so an ID never outlives what it names.
struct IdEntry {
  EngineObjectKind kind;
  int documentId;
  std::int32_t number = 0;
  std::int32_t generation = 0;
  const void* object = nullptr;  // for kinds that live outside the object table
};

// A document of the engine's list with the caller settings that travel with it.
struct DocumentSlot {
  int id = 0;
  std::unique_ptr<TPDFDocument> document;
  double unitFactor = 1.0;  // caller units per point
  int origin = 0;           // 0 bottom left, 1 top left, 2 top right, 3 bottom right
  int compressImages = 0;
  // (object number << 32 | generation) -> outline ID, so one item always gets the same ID.
  std::unordered_map<std::uint64_t, int> outlineIds;
  // Page object -> page number, for reading destinations; rebuilt when the page count changes.
  std::unordered_map<std::uint64_t, int> pageNumbers;
  int pageNumbersCount = -1;
};

inline std::uint64_t ObjectKey(std::int32_t number, std::int32_t generation) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) |
         static_cast<std::uint32_t>(generation);
}

}  // namespace veltrane::pdf
