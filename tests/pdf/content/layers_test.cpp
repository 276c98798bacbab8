#include "pdf/content/layers.h"

#include <gtest/gtest.h>

namespace veltrane::pdf {
namespace {

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.NewDocumentTemplate();
    page = doc.PageTree().FindPage(1);
    ASSERT_NE(page, nullptr);
  }
  // Adds a content stream; an engine layer when engine is true.
  TPDFIndRef* Stream(const std::string& content, bool engine) {
    TPDFStream* s = doc.Pool().NewStream(content);
    if (engine) s->Dict()->SetValue("LC", doc.Pool().NewName("VERE"));
    return doc.NewReference(s);
  }
  void SetContents(std::initializer_list<TPDFIndRef*> refs) {
    TPDFArray* a = doc.Pool().NewArray();
    for (auto* r : refs) a->Add(r);
    page->SetValue("Contents", a);
  }
  std::string Contents(TPDFLayers& layers) {
    std::string all;
    for (int i = 1; i <= layers.LayerCount(); ++i) all += "[" + layers.LayerStream(i)->Decoded() + "]";
    return all;
  }
  TPDFDocument doc;
  TPDFDictionary* page = nullptr;
};

TEST_F(LayersTest, ForeignContentGetsAnEmptyEngineLayer) {
  page->SetValue("Contents", Stream("0 0 m 1 1 l S", false));
  TPDFLayers layers(doc);
  layers.PreparePage(page);
  ASSERT_EQ(layers.LayerCount(), 2);
  EXPECT_EQ(layers.SelectedLayer(), 2);
  EXPECT_TRUE(layers.Editable());
  EXPECT_TRUE(TPDFLayers::IsEngineLayer(layers.LayerStream(2)));
  EXPECT_FALSE(TPDFLayers::IsEngineLayer(layers.LayerStream(1)));
  EXPECT_NE(page->GetArray("Contents"), nullptr);
  layers.Painter().DrawLine(0, 0, 10, 10);
  EXPECT_EQ(Contents(layers), "[0 0 m 1 1 l S][0 0 0 RG\n1 w\n[] 0 d\n0 0 m 10 10 l S\n]");
  EXPECT_EQ(layers.LayerStream(2)->Dict()->GetValue("Filter"), nullptr);

  // Selecting the page again keeps drawing into the same engine layer.
  layers.PreparePage(page);
  EXPECT_EQ(layers.LayerCount(), 2);
  EXPECT_EQ(layers.Painter().Buffer(), "0 0 0 RG\n1 w\n[] 0 d\n0 0 m 10 10 l S\n ");
}

TEST_F(LayersTest, OversizedEngineLayerAndPageWithoutContents) {
  SetContents({Stream(std::string(TPDFLayers::kMaxReusedLayer + 1, ' '), true)});
  TPDFLayers layers(doc);
  layers.PreparePage(page);
  EXPECT_EQ(layers.LayerCount(), 2);
  layers.Combined = true;
  layers.PreparePage(page);
  EXPECT_EQ(layers.LayerCount(), 2);  // the last one is now the small new layer

  page->Delete("Contents");
  layers.PreparePage(page);
  EXPECT_EQ(layers.LayerCount(), 1);
  EXPECT_TRUE(TPDFLayers::IsEngineLayer(layers.LayerStream(1)));
}

TEST_F(LayersTest, MoveSelectNewAndEncapsulate) {
  SetContents({Stream("A", true), Stream("B", true), Stream("C", true)});
  TPDFLayers layers(doc);
  layers.PreparePage(page);
  EXPECT_EQ(layers.MoveLayer(3, 1), 1);
  EXPECT_EQ(Contents(layers), "[C][A][B]");
  EXPECT_EQ(layers.SelectedLayer(), 3);
  EXPECT_EQ(layers.MoveLayer(0, 1), 0);
  EXPECT_EQ(layers.MoveLayer(1, 4), 0);

  EXPECT_EQ(layers.SelectLayer(9), 0);
  EXPECT_EQ(layers.SelectedLayer(), 3);
  EXPECT_EQ(layers.SelectLayer(1), 1);
  EXPECT_EQ(layers.Painter().Buffer(), "C ");
  EXPECT_EQ(layers.NewLayer(), 4);
  EXPECT_EQ(layers.Painter().Buffer(), "");

  layers.SelectLayer(2);
  layers.Painter().DrawBox(10, 100, 50, 20, 0);
  EXPECT_EQ(layers.EncapsulateLayer(), 1);
  const std::string old = "A 0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 80 50 20 re\nS\n";
  EXPECT_EQ(layers.LayerStream(2)->Decoded(), "q " + old + " Q ");
  layers.Painter().DrawBox(10, 100, 50, 20, 0);
  EXPECT_EQ(layers.LayerStream(2)->Decoded(), "q " + old + " Q 0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 80 50 20 re\nS\n");
}

// What is drawn on one page never shows on another that draws the same engine layer.
TEST_F(LayersTest, AStreamAnotherPageDrawsIsCopiedBeforeItIsWritten) {
  TPDFIndRef* shared = Stream("(old) Tj", true);
  SetContents({shared});
  doc.PageTree().InsertPages(2, 1, 612, 792);
  doc.PageTree().FindPage(2)->SetValue("Contents", doc.Pool().NewIndRef(shared->RefNumber, 0));
  TPDFStream* stream = shared->Resolve()->AsStream();

  TPDFLayers layers(doc);
  layers.PreparePage(page);
  ASSERT_EQ(layers.LayerCount(), 2);  // a new working layer, not the shared one
  layers.Painter().DrawBox(10, 100, 50, 20, 0);
  layers.SelectLayer(1);
  EXPECT_EQ(layers.EncapsulateLayer(), 1);
  EXPECT_EQ(layers.LayerStream(1)->Decoded(), "q (old) Tj Q ");
  EXPECT_NE(layers.LayerStream(1), stream);
  EXPECT_EQ(stream->Decoded(), "(old) Tj");
}

TEST_F(LayersTest, IsolateAndUnloadableLayers) {
  TPDFIndRef* packed = Stream("xx", true);
  packed->Resolve()->AsStream()->Dict()->SetValue("Filter", doc.Pool().NewName("ASCIIHexDecode"));
  SetContents({Stream("1 0 0 rg", false), packed});
  TPDFLayers layers(doc);
  layers.PreparePage(page);
  ASSERT_EQ(layers.LayerCount(), 3);
  EXPECT_EQ(layers.SelectLayer(2), 1);
  EXPECT_FALSE(layers.Editable());
  layers.Painter().DrawLine(0, 0, 1, 1);  // dropped rather than overwriting what it cannot read
  EXPECT_EQ(layers.LayerStream(2)->Raw(), "xx");

  EXPECT_EQ(layers.IsolatePageContent(), 1);
  ASSERT_EQ(layers.LayerCount(), 5);
  EXPECT_EQ(layers.LayerStream(1)->Decoded(), "q ");
  EXPECT_EQ(layers.SelectedLayer(), 5);
  layers.Painter().DrawLine(0, 0, 1, 1);
  EXPECT_EQ(layers.LayerStream(5)->Decoded(), " Q 0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 1 l S\n");
  page->SetValue("Contents", doc.Pool().NewNumeric(3));
  layers.PreparePage(page);  // not a stream: replaced by a fresh layer
  EXPECT_EQ(layers.LayerCount(), 1);
}

// Stamping every page the same way adds a few streams in all, not some per page: the wrappers and
// the equal finished layers are one object each, and the layer each page was given stays nowhere.
TEST_F(LayersTest, PagesStampedAlikeShareTheirStreams) {
  constexpr int kPages = 6;
  doc.PageTree().InsertPages(2, kPages - 1, 612, 792);
  for (int n = 1; n <= kPages; ++n)
    doc.PageTree().FindPage(n)->SetValue("Contents", Stream("(p" + std::to_string(n) + ") Tj", false));
  TPDFStream* own_of_2 = TPDFPageTree::ContentStreams(doc.PageTree().FindPage(2)).front();
  doc.PageTree().ContentUsers(own_of_2);  // counted before: the counts must follow the changes
  const size_t objects = doc.Objects().size();

  TPDFLayers layers(doc);
  for (int n = 1; n <= kPages; ++n) {
    layers.PreparePage(doc.PageTree().FindPage(n));
    layers.IsolatePageContent();
    layers.SelectLayer(layers.NewLayer());
    layers.Painter().DrawBox(10, 100, 50, 20, 1);
    layers.EncapsulateLayer();
  }
  layers.Release();
  EXPECT_LE(doc.Objects().size() - objects, 5u);

  const std::vector<TPDFStream*> first = TPDFPageTree::ContentStreams(doc.PageTree().FindPage(1));
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0]->Raw(), "q ");
  EXPECT_EQ(first[2]->Raw(), " Q");
  const std::string stamp = "q 0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 80 50 20 re\nf\n Q ";
  EXPECT_EQ(first[3]->Raw(), stamp);
  for (int n = 1; n <= kPages; ++n) {
    const std::vector<TPDFStream*> streams = TPDFPageTree::ContentStreams(doc.PageTree().FindPage(n));
    ASSERT_EQ(streams.size(), 4u) << n;
    EXPECT_EQ(streams[1]->Raw(), "(p" + std::to_string(n) + ") Tj");
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(streams[i], first[i]) << n;
  }
  for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(doc.PageTree().ContentUsers(first[i]), kPages);

  // Drawing more on one page's copy of the shared layer leaves the others as they were.
  layers.PreparePage(doc.PageTree().FindPage(2));
  ASSERT_EQ(layers.LayerStream(4), first[3]);
  layers.SelectLayer(4);
  layers.Painter().DrawLine(0, 0, 1, 1);
  EXPECT_NE(layers.LayerStream(4), first[3]);
  EXPECT_EQ(first[3]->Raw(), stamp);
  EXPECT_EQ(doc.PageTree().ContentUsers(first[3]), kPages - 1);
}

}  // namespace
}  // namespace veltrane::pdf
