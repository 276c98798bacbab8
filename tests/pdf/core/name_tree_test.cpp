// Name trees: the flat view that keeps its keys sorted, and the lookup through /Kids.
#include <gtest/gtest.h>

#include "pdf/core/document.h"
#include "pdf/core/name_tree.h"
#include "pdf_builder.h"

using namespace veltrane::pdf;
using namespace veltrane::pdf::testing;

// Building a tree on an empty dictionary gives the dictionary a /Names array. Add keeps the flat
// key/value pairs in key order whatever order they arrive in. KeyAt counts entries from 1: entry 2
// is "b", and entry 4 lies past the three entries, so it yields an empty string.
TEST(NameTree, FlatViewKeepsKeysSorted) {
  TPDFStructure pool;
  TPDFDictionary* node = pool.NewDictionary();
  TPDFNameTree tree(node);
  ASSERT_NE(node->GetArray("Names"), nullptr);
  tree.Add("b", pool.NewIndRef(2, 0));
  tree.Add("a", pool.NewIndRef(1, 0));
  tree.Add("c", pool.NewIndRef(3, 0));
  EXPECT_EQ(node->GetArray("Names")->ToPDF(), "[ (a) 1 0 R (b) 2 0 R (c) 3 0 R ]");
  EXPECT_EQ(tree.Count(), 3);
  EXPECT_EQ(tree.KeyAt(2), "b");
  EXPECT_EQ(tree.KeyAt(4), "");
  ASSERT_NE(tree.Find("c"), nullptr);
  EXPECT_EQ(tree.Find("c")->RefNumber, 3);
  EXPECT_TRUE(tree.Contains("a"));
  EXPECT_EQ(tree.Find("zz"), nullptr);
}

// Lookup descends through /Kids and uses each kid's /Limits to choose a branch. "b" lies within
// node 4's limits but is absent, so the result is null. "c" maps to a direct string rather than a
// reference. "h" falls inside node 5's limits, and node 5's only kid is itself, so the lookup must
// end instead of descending forever.
TEST(NameTree, LookupFollowsLimitsAndStopsAtCycles) {
  std::map<int, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 3 0 R >> >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "<< /Kids [4 0 R 5 0 R] >>"},
      {4, "<< /Limits [(a) (f)] /Names [(a) 10 0 R (c) (direct)] >>"},
      {5, "<< /Limits [(g) (z)] /Kids [5 0 R] >>"},
  };
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
  TPDFDictionary* dests = doc.Resolve(3, 0)->AsDictionary();
  TPDFObject* found = TPDFNameTree::Lookup(dests, "c");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->AsString()->Value, "direct");
  EXPECT_EQ(TPDFNameTree::Lookup(dests, "b"), nullptr);
  EXPECT_EQ(TPDFNameTree::Lookup(dests, "h"), nullptr);  // node 5 names itself as its kid
}
