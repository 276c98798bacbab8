// Dictionaries large enough to be looked up through a hash index behave exactly like small ones:
// keys stay in written order, a repeated key keeps its first place, removals and re-adds in any
// mix leave the same entries a plain list would hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/document.h"
#include "pdf/core/structure.h"
#include "pdf_builder.h"

using namespace veltrane::pdf;
using namespace veltrane::pdf::testing;

namespace {

using Model = std::vector<std::pair<std::string, int>>;

std::string ModelText(const Model& model) {
  std::string text = "<<\n";
  for (const auto& [key, value] : model) text += "/" + key + " " + std::to_string(value) + "\n";
  return text + ">>\n";
}

std::string DictionaryKeys(const TPDFDictionary& d) {
  std::string keys;
  for (int i = 0; i < d.EntryCount(); ++i) keys += "/" + d.EntryAt(i).first->Value;
  return keys;
}

std::string ModelKeys(const Model& model) {
  std::string keys;
  for (const auto& entry : model) keys += "/" + entry.first;
  return keys;
}

// Every key of the model found with its value, in the model's order; a few absent keys not found.
void ExpectSameAsModel(const TPDFDictionary& d, const Model& model, int step) {
  // Lookups and writing first, while removals may still have left holes; then access by index.
  ASSERT_EQ(d.EntryCount(), static_cast<int>(model.size())) << "step " << step;
  for (const auto& [key, expected] : model) {
    TPDFObject* value = d.GetValue(key);
    ASSERT_NE(value, nullptr) << key << " step " << step;
    EXPECT_EQ(value->AsNumeric()->Value, expected) << key;
  }
  for (const char* absent : {"Absent", "K", "K-1", ""}) EXPECT_EQ(d.GetValue(absent), nullptr) << absent;
  EXPECT_EQ(d.ToPDF(), ModelText(model)) << "step " << step;
  EXPECT_EQ(DictionaryKeys(d), ModelKeys(model)) << "step " << step;
  for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(d.IndexOf(model[i].first), static_cast<int>(i)) << model[i].first;
}

}  // namespace

TEST(LargeDictionary, EditsAcrossTheIndexThresholdMatchAPlainList) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  Model model;
  std::mt19937 random(20261214);
  // Grow to a few hundred keys, shrink to nothing, grow again: the dictionary passes the index
  // threshold both ways, and long runs of removals leave many holes behind.
  const struct {
    int steps;
    int addPercent;
  } phases[] = {{1500, 80}, {1500, 20}, {800, 70}};
  int step = 0;
  for (const auto& phase : phases) {
    for (int n = 0; n < phase.steps; ++n, ++step) {
      const std::string key = "K" + std::to_string(random() % 400);
      auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
      const bool add = static_cast<int>(random() % 100) < phase.addPercent;
      if (add) {
        d->SetValue(key, pool.NewNumeric(step));
        if (it != model.end()) it->second = step;  // replaced in place
        else model.emplace_back(key, step);
      } else {
        const bool removed = step % 2 == 0 ? d->Delete(key) : d->Unlink(key);
        EXPECT_EQ(removed, it != model.end()) << key;
        if (it != model.end()) model.erase(it);
      }
      EXPECT_EQ(d->EntryCount(), static_cast<int>(model.size())) << "step " << step;
      EXPECT_EQ(d->GetValue(key) != nullptr, add) << key << " step " << step;
      if (step % 97 == 0) ExpectSameAsModel(*d, model, step);
    }
    ExpectSameAsModel(*d, model, step);
  }
}

TEST(LargeDictionary, RemovedKeyAddedAgainGoesToTheEnd) {
  TPDFStructure pool;
  TPDFDictionary* d = pool.NewDictionary();
  Model model;
  for (int i = 0; i < 100; ++i) {
    d->SetValue("K" + std::to_string(i), pool.NewNumeric(i));
    model.emplace_back("K" + std::to_string(i), i);
  }
  ASSERT_TRUE(d->Delete("K10"));
  d->SetValue("K10", pool.NewNumeric(99));
  model.erase(model.begin() + 10);
  model.emplace_back("K10", 99);
  ExpectSameAsModel(*d, model, 0);

  // Every key removed in order, then the dictionary used again from empty.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(d->Unlink("K" + std::to_string(i))) << i;
  EXPECT_EQ(d->EntryCount(), 0);
  EXPECT_EQ(d->ToPDF(), "<<\n>>\n");
  d->SetValue("K5", pool.NewNumeric(5));
  ExpectSameAsModel(*d, {{"K5", 5}}, 1);
}

TEST(LargeDictionary, RepeatedKeyInAFileKeepsItsFirstPlaceAndTakesTheLastValue) {
  std::string text = "<<";
  Model expected;
  for (int i = 0; i < 100; ++i) {
    text += " /K" + std::to_string(i) + " " + std::to_string(i);
    expected.emplace_back("K" + std::to_string(i), i);
    if (i == 70) text += " /K3 300 /K64 640";  // repeats, one from before the index existed
  }
  text += " /K3 301 >>";
  expected[3].second = 301;
  expected[64].second = 640;
  TPDFStructure pool;
  TPDFObject* parsed = pool.ParseObject(text);
  ASSERT_NE(parsed, nullptr);
  ASSERT_NE(parsed->AsDictionary(), nullptr);
  ExpectSameAsModel(*parsed->AsDictionary(), expected, 0);
}

TEST(LargeDictionary, SavedFileKeepsTheWrittenOrderThroughEdits) {
  // Keys written in no sorted order, so that an order taken from a hash or a sort would show.
  const int keys = 3000;
  Model model;
  std::string dests = "<<";
  for (int i = 0; i < keys; ++i) {
    const int k = static_cast<int>((static_cast<long long>(i) * 7919) % keys);
    model.emplace_back("D" + std::to_string(k), k);
    dests += " /D" + std::to_string(k) + " " + std::to_string(k);
  }
  dests += " >>";
  auto objects = ThreePages();
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /Dests 7 0 R >>";
  objects[7] = dests;
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R"))) << doc.LastErrorText();
  TPDFObject* loaded = doc.Resolve(7, 0);
  ASSERT_NE(loaded, nullptr);
  TPDFDictionary* d = loaded->AsDictionary();
  ASSERT_NE(d, nullptr);

  d->SetValue(model[1500].first, doc.Pool().NewNumeric(-1));
  model[1500].second = -1;
  for (int i : {2999, 1200, 7, 0}) {
    ASSERT_TRUE(d->Delete(model[static_cast<size_t>(i)].first));
    model.erase(model.begin() + i);
  }
  d->SetValue("Added", doc.Pool().NewNumeric(1));
  model.emplace_back("Added", 1);

  const std::string saved = doc.WriteToString();
  const size_t start = saved.find("7 0 obj\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(saved.compare(start + 8, ModelText(model).size(), ModelText(model)), 0);
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(saved)) << again.LastErrorText();
  TPDFObject* reread = again.Resolve(7, 0);
  ASSERT_NE(reread, nullptr);
  ExpectSameAsModel(*reread->AsDictionary(), model, 0);
}
