// Loading (cross-references, object table, lazy objects) and byte-exact saving.
#include <gtest/gtest.h>

#include "pdf/core/document.h"
#include "pdf/core/filters.h"
#include "pdf/core/security_handler.h"
#include "pdf_builder.h"

using namespace veltrane::pdf;
using namespace veltrane::pdf::testing;

namespace {

// Takes everything from the last "trailer\n" to the end, or an empty string if there is none.
std::string Trailer(const std::string& saved) {
  const size_t at = saved.rfind("trailer\n");
  return at == std::string::npos ? std::string() : saved.substr(at);
}

// Objects 1-6 of ThreePages, object 7 an object stream holding 8 and 9, object 10 the
// cross-reference stream (/W [1 2 1], no filter). `count` is the object stream's /N.
std::string XRefStreamPdf(const std::string& count = "2") {
  std::string pdf = "%PDF-1.5\n";
  // The offsets are keyed by object number, and entries 7 and 10 are added below.
  auto offsets = AppendObjects(pdf, ThreePages());
  const std::string obj8 = "<< /Type /Font /Name /F1 >>";
  const std::string obj9 = "(hello)";
  // An object stream header holds number and offset pairs, with offsets counted from /First.
  // Object 9 follows object 8 and one space. The font dictionary is 27 bytes, so the header is "8
  // 0 9 28 " and /First is 9.
  const std::string header = "8 0 9 " + std::to_string(obj8.size() + 1) + " ";
  const std::string content = header + obj8 + " " + obj9;
  offsets[7] = pdf.size();
  pdf += "7 0 obj\n<< /Type /ObjStm /N " + count + " /First " + std::to_string(header.size()) + " /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\nendobj\n";
  offsets[10] = pdf.size();
  std::string rows;
  // Each row follows /W [1 2 1]: a type byte, a two-byte big-endian field and one more byte.
  // Offsets must therefore stay below 65536.
  auto row = [&rows](int type, size_t field2, int field3) {
    rows += static_cast<char>(type);
    rows += static_cast<char>((field2 >> 8) & 0xFF);
    rows += static_cast<char>(field2 & 0xFF);
    rows += static_cast<char>(field3);
  };
  // Entry 0 is free, and its generation 255 fits the one-byte third field.
  row(0, 0, 255);
  for (int n = 1; n <= 7; ++n) row(1, offsets[n], 0);
  // Type 2 rows place objects 8 and 9 in object stream 7, at indexes 0 and 1.
  row(2, 7, 0);
  row(2, 7, 1);
  row(1, offsets[10], 0);
  // There is no /Filter, so the rows are stored raw. /DecodeParms stays in the saved trailer, as a
  // later test checks.
  pdf += "10 0 obj\n<< /Type /XRef /Size 11 /W [1 2 1] /Root 1 0 R /DecodeParms << /Columns 4 >> /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  pdf += "startxref\n" + std::to_string(offsets[10]) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

TEST(DocumentLoad, UnchangedSaveCopiesSourceBytesAndWritesAFreshTable) {
  auto objects = ThreePages();
  // Object 8 is added while there is still no object 7, which leaves one number unused.
  objects[8] = "<< /Gap true >>";  // object 7 is missing: a gap
  const std::string source = ClassicPdf(objects, "/Root 1 0 R /Info 8 0 R");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(source)) << doc.LastErrorText();
  const std::string saved = doc.WriteToString();
  // Objects not parsed (2 and 4 are reached by the page walk, so take 6 and 8) keep their bytes.
  EXPECT_NE(saved.find("6 0 obj\n<< /Length 9 >>\nstream\nBT ET q Q\nendstream\nendobj\n"), std::string::npos);
  EXPECT_NE(saved.find("8 0 obj\n<< /Gap true >>\nendobj\n"), std::string::npos);
  // The version line is followed by a comment line of four bytes above 0x7F: 9 + 6 = 15
  // characters.
  EXPECT_EQ(saved.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const size_t xref = saved.find("xref\n0 9\n0000000000 65535 f \n");
  ASSERT_NE(xref, std::string::npos);
  // Skips "xref\n0 9\n", which is 9 bytes. Each of the nine entries that follow is 20 bytes.
  const std::string table = saved.substr(xref + 9, 9 * 20);
  // The missing number is written as a free entry with generation 0, unlike entry 0, which has
  // 65535.
  EXPECT_EQ(table.substr(7 * 20, 20), "0000000000 00000 f \n");  // the gap
  EXPECT_EQ(saved.substr(saved.size() - 6), "%%EOF\n");
  EXPECT_NE(saved.find("startxref\n" + std::to_string(xref) + "\n"), std::string::npos);

  // Every in-use entry points at its "N 0 obj".
  for (int n = 1; n <= 8; ++n) {
    const std::string entry = table.substr(static_cast<size_t>(n) * 20, 20);
    // Ten offset digits, a space, five generation digits and a space put the entry's type letter
    // at index 17.
    if (entry[17] != 'n') continue;
    const size_t offset = std::stoul(entry.substr(0, 10));
    // The compared length is the digits of n plus the 6 characters of " 0 obj".
    EXPECT_EQ(saved.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(saved));
  EXPECT_EQ(again.PageTree().PageCount(), 3);
  // A file this writer produced reloads and saves to the very same bytes.
  EXPECT_EQ(again.WriteToString(), saved);
}

TEST(DocumentLoad, ShortTableEntriesReadTheSame) {
  const std::string standard = ClassicPdf(ThreePages(), "/Root 1 0 R");
  // The third argument changes the line end of the builder's table entries. Both forms must load
  // to the same six objects.
  const std::string crlf = ClassicPdf(ThreePages(), "/Root 1 0 R", "\r\n");
  TPDFDocument a, b;
  ASSERT_TRUE(a.LoadFromMemory(standard));
  ASSERT_TRUE(b.LoadFromMemory(crlf));
  EXPECT_EQ(a.Objects().size(), 6u);
  EXPECT_EQ(b.Objects().size(), 6u);
  EXPECT_EQ(b.PageTree().PageCount(), 3);
}

TEST(DocumentLoad, IncrementalUpdateNewestWinsAndPrevLoopIsCut) {
  std::string pdf = ClassicPdf(ThreePages(), "/Root 1 0 R");
  // The offset is the number after the last "startxref\n", whose 10 characters are skipped.
  const size_t firstXref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  const size_t updated = pdf.size();
  pdf += "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>\nendobj\n";
  const size_t secondXref = pdf.size();
  // The update section has two subsections: the free head of the list, and object 4 at its new
  // offset.
  pdf += "xref\n0 1\n" + Entry(0, 65535, 'f') + "4 1\n" + Entry(updated, 0, 'n');
  pdf += "trailer\n<< /Size 7 /Root 1 0 R /Prev " + std::to_string(firstXref) + " >>\nstartxref\n" +
         std::to_string(secondXref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(pdf));
  doc.PageTree().SelectPage(2);
  // The second page comes from the updated object 4, so a width of 100 shows the newest section
  // was used.
  EXPECT_EQ(doc.PageTree().PageWidth(), 100);
  // Saving writes one merged table, so the trailer has no /Prev.
  EXPECT_EQ(Trailer(doc.WriteToString()).find("/Prev"), std::string::npos);

  // A /Prev that points back at the newest section ends the walk instead of looping.
  std::string looped = pdf;
  const std::string prev = "/Prev " + std::to_string(firstXref);
  // The new number is padded with spaces to the length of the old text, so every byte offset in
  // the file stays valid. "/Prev " is 6 characters.
  looped.replace(looped.rfind(prev), prev.size(), "/Prev " + std::to_string(secondXref) + std::string(prev.size() - 6 - std::to_string(secondXref).size(), ' '));
  // Only the newest section is read, which holds no catalog: the file is repaired from a scan.
  TPDFDocument loop;
  ASSERT_TRUE(loop.LoadFromMemory(looped)) << loop.LastErrorText();
  EXPECT_TRUE(loop.Repaired());
  EXPECT_EQ(loop.PageTree().PageCount(), 3);
  loop.PageTree().SelectPage(2);
  EXPECT_EQ(loop.PageTree().PageWidth(), 100);
  ASSERT_EQ(loop.Warnings().size(), 1u) << loop.Warnings()[1];
  EXPECT_NE(loop.Warnings()[0].find("no document catalog (/Root)); repaired"), std::string::npos) << loop.Warnings()[0];
}

TEST(DocumentLoad, CrossReferenceStreamAndObjectStream) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(XRefStreamPdf())) << doc.LastErrorText();
  EXPECT_EQ(doc.Version(), "1.5");
  TPDFObject* font = doc.Resolve(8, 0);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->AsDictionary(), nullptr);
  EXPECT_EQ(font->AsDictionary()->GetText("Name"), "F1");
  ASSERT_NE(doc.Resolve(9, 0), nullptr);
  EXPECT_EQ(doc.Resolve(9, 0)->AsString()->Value, "hello");

  const std::string saved = doc.WriteToString();
  EXPECT_NE(saved.find("9 0 obj\n(hello)\nendobj\n"), std::string::npos);
  const std::string trailer = Trailer(saved);
  // Keys that only describe a cross-reference stream or a chain of sections are dropped from the
  // written trailer.
  for (const char* gone : {"/Type", "/W ", "/Index", "/Length", "/Filter", "/XRefStm", "/Prev"})
    EXPECT_EQ(trailer.find(gone), std::string::npos) << gone;
  EXPECT_NE(trailer.find("/DecodeParms"), std::string::npos);
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(saved));
  EXPECT_EQ(again.Resolve(8, 0)->AsDictionary()->GetText("Name"), "F1");
}

TEST(DocumentLoad, HybridFileTakesTableEntriesFirst) {
  std::string pdf = "%PDF-1.5\n";
  auto offsets = AppendObjects(pdf, ThreePages());
  const size_t otherThree = pdf.size();
  pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Marker true >>\nendobj\n";
  const size_t extra = pdf.size();
  pdf += "7 0 obj\n(only in the stream)\nendobj\n";
  const size_t stream = pdf.size();
  std::string rows;
  // There is one 4-byte row per /Index section, [3 1] and [7 1], so /Length is 8.
  for (size_t off : {otherThree, extra}) {
    rows += '\x01';
    rows += static_cast<char>(off >> 8);
    rows += static_cast<char>(off & 0xFF);
    rows += '\0';
  }
  pdf += "8 0 obj\n<< /Type /XRef /Size 9 /Index [3 1 7 1] /W [1 2 1] /Length 8 >>\nstream\n" + rows + "\nendstream\nendobj\n";
  offsets[8] = stream;
  const size_t xref = pdf.size();
  pdf += ClassicTable(offsets, 7);
  pdf += "trailer\n<< /Size 9 /Root 1 0 R /XRefStm " + std::to_string(stream) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(pdf)) << doc.LastErrorText();
  EXPECT_TRUE(doc.Hybrid());
  // The classic table's entry for object 3 wins over the stream's, so the copy with /Marker is
  // never read.
  EXPECT_EQ(doc.Resolve(3, 0)->AsDictionary()->GetValue("Marker"), nullptr);
  ASSERT_NE(doc.Resolve(7, 0), nullptr);
  // Object 7 is missing from the classic table and is found through /XRefStm.
  EXPECT_EQ(doc.Resolve(7, 0)->AsString()->Value, "only in the stream");
  EXPECT_EQ(Trailer(doc.WriteToString()).find("/XRefStm"), std::string::npos);
}

TEST(DocumentLoad, DamagedObjectsBecomeNullOrDictionaries) {
  auto objects = ThreePages();
  // This /Length refers to the stream's own object, so it cannot be used.
  objects[7] = "<< /Length 7 0 R >>\nstream\nabc\nendstream";  // its /Length names itself
  // Object 9 holds 3, which is fewer than the 6 data bytes before endstream.
  objects[8] = "<< /Length 9 0 R >>\nstream\nabcdef\nendstream";
  objects[9] = "3";
  // /Length 100 runs past the end of the file, and there is no endstream.
  objects[10] = "<< /Length 100 >>\nstream\ncut short";  // the file ends inside its data
  std::string pdf = ClassicPdf(objects, "/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(pdf)) << doc.LastErrorText();
  // Damage to single streams is handled one object at a time, without a rescan of the whole file.
  EXPECT_FALSE(doc.Repaired());
  // /Length naming the stream itself, or a /Length short of "endstream": read up to endstream.
  for (const auto& [number, data] : {std::pair{7, "abc"}, {8, "abcdef"}}) {
    ASSERT_NE(doc.Resolve(number, 0), nullptr);
    ASSERT_NE(doc.Resolve(number, 0)->AsStream(), nullptr) << number;
    EXPECT_EQ(doc.Resolve(number, 0)->AsStream()->Data, data);
    // /Length is rewritten to the number of bytes actually read.
    EXPECT_EQ(doc.Resolve(number, 0)->AsStream()->Dict()->GetInteger("Length", 0), std::string(data).size());
  }
  // No endstream at all: what is there.
  ASSERT_NE(doc.Resolve(10, 0)->AsStream(), nullptr);
  EXPECT_EQ(doc.Resolve(10, 0)->AsStream()->Data, "cut short");
  // There is one warning per damaged stream. Indexes 1 and 2 belong to objects 8 and 10.
  ASSERT_EQ(doc.Warnings().size(), 3u);
  EXPECT_NE(doc.Warnings()[1].find("stream object 8: /Length 3 does not end at endstream; read the 6 bytes"), std::string::npos)
      << doc.Warnings()[1];
  EXPECT_NE(doc.Warnings()[2].find("stream object 10 is cut short"), std::string::npos) << doc.Warnings()[2];

  // Entry 5 points at object 6's text: the table is not to be trusted, the file is repaired.
  const std::string five = Entry(pdf.find("5 0 obj"), 0, 'n');
  // Entry builds a 20-byte entry, so the swap keeps every other offset in place.
  pdf.replace(pdf.find(five), 20, Entry(pdf.find("6 0 obj"), 0, 'n'));
  TPDFDocument repaired;
  ASSERT_TRUE(repaired.LoadFromMemory(pdf)) << repaired.LastErrorText();
  EXPECT_TRUE(repaired.Repaired());
  ASSERT_FALSE(repaired.Warnings().empty());
  EXPECT_NE(repaired.Warnings()[0].find("object 5 0 is not at offset"), std::string::npos) << repaired.Warnings()[0];
  ASSERT_NE(repaired.Resolve(5, 0), nullptr);
  EXPECT_NE(repaired.Resolve(5, 0)->AsDictionary(), nullptr);
  EXPECT_EQ(repaired.PageTree().PageCount(), 3);
}

TEST(DocumentLoad, FailuresLeaveTheDocumentEmptyWithAKind) {
  struct Case {
    std::string bytes;
    TPDFErrorKind kind;
  } cases[] = {
      {"hello world", TPDFErrorKind::Damaged},
      {"%PDF-1.4\n1 0 obj\n<< >>\nendobj\n", TPDFErrorKind::Damaged},
      {"%PDF-1.4\nstartxref\n9\n%%EOF\n", TPDFErrorKind::Damaged},
      {"", TPDFErrorKind::Damaged},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    EXPECT_FALSE(doc.LoadFromMemory(c.bytes));
    EXPECT_EQ(doc.LastError(), c.kind);
    EXPECT_FALSE(doc.LastErrorText().empty());
    // A failed load leaves no objects behind.
    EXPECT_TRUE(doc.Objects().empty());
  }
  TPDFDocument missing;
  EXPECT_FALSE(missing.LoadFromFile("/nonexistent/file.pdf"));
  EXPECT_EQ(missing.LastError(), TPDFErrorKind::IO);
}

// What the reader cannot take in full fails loudly instead of writing a different file.
TEST(DocumentLoad, TextBeforeTheHeaderAndMissingCatalogOrPageTree) {
  TPDFDocument prefixed;
  // 14 bytes come before %PDF. They load with no warning, and the saved copy loads again.
  ASSERT_TRUE(prefixed.LoadFromMemory("Mail prefix.\r\n" + ClassicPdf(ThreePages(), "/Root 1 0 R")))
      << prefixed.LastErrorText();
  EXPECT_EQ(prefixed.PageTree().PageCount(), 3);
  EXPECT_TRUE(prefixed.Warnings().empty());
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(prefixed.WriteToString()));
  EXPECT_EQ(again.PageTree().PageCount(), 3);

  // A trailer naming no catalog: the catalog is found by scanning.
  TPDFDocument rooted;
  // No object 9 exists, so the catalog is found by scanning and the document is marked repaired.
  ASSERT_TRUE(rooted.LoadFromMemory(ClassicPdf(ThreePages(), "/Root 9 0 R"))) << rooted.LastErrorText();
  EXPECT_TRUE(rooted.Repaired());
  EXPECT_EQ(rooted.PageTree().PageCount(), 3);

  auto noPages = ThreePages();
  noPages[1] = "<< /Type /Catalog >>";
  TPDFDocument doc;
  // A catalog without /Pages cannot be repaired. Loading fails with this exact text.
  EXPECT_FALSE(doc.LoadFromMemory(ClassicPdf(noPages, "/Root 1 0 R")));
  EXPECT_EQ(doc.LastErrorText(), "no page tree (/Pages)");
}

TEST(DocumentLoad, ObjectsCutOrMissingAreNeverWrittenSilently) {
  // Nested deeper than the parser follows: read lazily it is copied whole; parsed, not written.
  auto objects = ThreePages();
  // 300 nested arrays go past the 256-level limit named in the error below.
  objects[7] = std::string(300, '[') + std::string(300, ']');
  const std::string deep = ClassicPdf(objects, "/Root 1 0 R");
  TPDFDocument lazy;
  ASSERT_TRUE(lazy.LoadFromMemory(deep));
  // An object that was never parsed is written from its source bytes, so the depth never matters.
  EXPECT_NE(lazy.WriteToString().find(objects[7]), std::string::npos);
  TPDFDocument all;
  ASSERT_TRUE(all.LoadFromMemory(deep));
  all.LoadAllObjects();
  // Once the object has been parsed and failed, saving gives an empty string and sets the error
  // text instead of writing different content.
  EXPECT_EQ(all.WriteToString(), "");
  EXPECT_EQ(all.LastErrorText(), "object 7 is nested deeper than 256 levels");

  // An object stream claiming far more objects than it holds still gives those it holds; one
  // it does not hold is a warning.
  const std::string claims = XRefStreamPdf("1000000000");
  std::string lacks = XRefStreamPdf();
  // The header now pairs object 8 with offset 0 and object 5 with offset 28, so object 9 is no
  // longer in the stream.
  lacks.replace(lacks.find("8 0 9 "), 6, "8 0 5 ");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(claims)) << doc.LastErrorText();
  ASSERT_NE(doc.Resolve(9, 0)->AsString(), nullptr);
  EXPECT_EQ(doc.Resolve(9, 0)->AsString()->Value, "hello");
  EXPECT_TRUE(doc.Warnings().empty());
  // The same document is loaded again. The warnings checked next come from this second load alone.
  ASSERT_TRUE(doc.LoadFromMemory(lacks)) << doc.LastErrorText();
  EXPECT_NE(doc.Resolve(8, 0)->AsDictionary(), nullptr);
  EXPECT_TRUE(doc.Resolve(9, 0)->IsNull());
  ASSERT_EQ(doc.Warnings().size(), 1u);
  EXPECT_EQ(doc.Warnings()[0], "object 9 is not in object stream 7; read as null");
}

// New content in a document whose objects stay enciphered would be damage: it is refused.
TEST(DocumentLoad, DocumentsWhoseObjectsStayEncipheredCannotBeChanged) {
  const std::string plain = ClassicPdf(ThreePages(), "/Root 1 0 R");
  TPDFDocument source;
  ASSERT_TRUE(source.LoadFromMemory(plain));
  EXPECT_EQ(source.CannotChangeReason(), "");
  // The standard handler is installed and the document is ciphered with owner password "own", user
  // password "usr" and 128-bit RC4.
  ASSERT_TRUE(TPDFStandardSecurity::Install(source).ApplyEncryption("own", "usr", {15, 15}, EncryptionCipher::Rc4Bits128));
  const std::string locked = source.WriteToString();
  auto objects = ThreePages();
  // /Encrypt names a filter this reader cannot use.
  objects[7] = "<< /Filter /Unknown >>";
  const std::string unusable = ClassicPdf(objects, "/Root 1 0 R /Encrypt 7 0 R");

  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(unusable));
  EXPECT_STREQ(doc.CannotChangeReason().c_str(), TPDFDocument::kUnusableEncryption);
  ASSERT_TRUE(doc.LoadFromMemory(locked));
  EXPECT_STREQ(doc.CannotChangeReason().c_str(), TPDFDocument::kPasswordNotGiven);
  // Once the user password is given, objects can be deciphered and changes are allowed again.
  EXPECT_EQ(TPDFStandardSecurity::Install(doc).SetPassword("usr"), 1);
  EXPECT_EQ(doc.CannotChangeReason(), "");
}

TEST(DocumentSave, SizeNamesExactlyTheTableWritten) {
  // Free entries listed up to /Size 33, the highest object 6: both shrink to 7 entries.
  std::string pdf = ClassicPdf(ThreePages(), "/Root 1 0 R");
  // "/Size 7" is 7 characters, replaced by the larger size.
  pdf.replace(pdf.find("/Size 7"), 7, "/Size 33");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(pdf));
  const std::string saved = doc.WriteToString();
  // The written table covers objects 0 through 6, no matter what /Size said.
  EXPECT_NE(saved.find("xref\n0 7\n"), std::string::npos);
  EXPECT_NE(Trailer(saved).find("/Size 7"), std::string::npos);
}

TEST(DocumentSave, NewDocumentAndReproducibleID) {
  TPDFDocument a, b;
  // With Reproducible set on both, two fresh documents save to identical bytes, /ID included.
  a.Reproducible = b.Reproducible = true;
  a.NewDocumentTemplate();
  b.NewDocumentTemplate();
  const std::string saved = a.WriteToString();
  EXPECT_EQ(saved, b.WriteToString());
  // The template has objects 1 to 4 plus the free entry 0.
  EXPECT_NE(saved.find("xref\n0 5\n0000000000 65535 f \n"), std::string::npos);
  const std::string trailer = Trailer(saved);
  for (const char* key : {"/Root 3 0 R", "/Info 4 0 R", "/Size 5", "/ID [ <"}) EXPECT_NE(trailer.find(key), std::string::npos) << key;
  EXPECT_EQ(a.PageTree().PageCount(), 1);
  EXPECT_EQ(a.PageTree().PageWidth(), 612);
  TPDFIndObj* added = a.AddIndirect(a.Pool().NewNumeric(1));
  // The next number after the template's four objects is 5, and /Size follows it to 6.
  EXPECT_EQ(added->Number, 5);
  EXPECT_EQ(a.Trailer()->GetInteger("Size", 0), 6);
}

TEST(DocumentSave, DropsXfaAndEmptiesTheLinearizationDictionary) {
  auto objects = ThreePages();
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA 7 0 R >> >>";
  objects[7] = "(xfa)";
  // Object 9 carries linearization keys, but here it lies after the other objects.
  objects[9] = "<< /Linearized 1 /L 999 /N 3 >>";
  std::string pdf = ClassicPdf(objects, "/Root 1 0 R");
  // Move the linearization dictionary to the front, where readers look for it.
  TPDFDocument plain;
  ASSERT_TRUE(plain.LoadFromMemory(pdf));
  // A linearization dictionary that is not first in the file is not taken as one.
  EXPECT_FALSE(plain.Linearized());
  const std::string saved = plain.WriteToString();
  EXPECT_EQ(saved.find("/XFA"), std::string::npos);

  std::map<int, std::string> front = {{9, objects[9]}};
  // Object 9 is written first, the other objects after it, and their offsets are merged into one
  // table.
  std::string linear = "%PDF-1.4\n";
  auto offsets = AppendObjects(linear, front);
  auto rest = objects;
  rest.erase(9);
  auto restOffsets = AppendObjects(linear, rest);
  offsets.insert(restOffsets.begin(), restOffsets.end());
  const size_t xref = linear.size();
  linear += ClassicTable(offsets, 10) + "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(linear));
  EXPECT_TRUE(doc.Linearized());
  // When the file is linearized, the dictionary's keys are dropped and it is written empty.
  EXPECT_NE(doc.WriteToString().find("9 0 obj\n<<\n>>\nendobj\n"), std::string::npos);
}

TEST(DocumentInfo, StorageTableRoundTripAndEncryptedDocuments) {
  TPDFDocument doc;
  doc.NewDocumentTemplate();
  doc.SetInfoEntry("Title", "\x80\xA0");
  // SetInfoEntry translates each byte through the storage table before storing it. GetInfoEntry
  // reverses the translation.
  EXPECT_EQ(doc.InfoDict()->GetText("Title"), "\xA0\x9A");
  EXPECT_EQ(doc.GetInfoEntry("Title"), "\x80\xA0");
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    // Every one of the 256 single bytes must survive the translation there and back.
    EXPECT_EQ(InfoTextFromStored(InfoTextToStored(one)), one);
  }
  // An empty value removes the key instead of storing an empty string.
  doc.SetInfoEntry("Title", "");
  EXPECT_EQ(doc.InfoDict()->GetValue("Title"), nullptr);
  // A string that starts with FE FF is read as UTF-16BE. U+20AC comes back as byte 0x80, as the
  // check shows.
  doc.InfoDict()->SetValue("Subject", doc.Pool().NewString(std::string("\xFE\xFF\x00\x41\x20\xAC", 6), 0));
  EXPECT_EQ(doc.GetInfoEntry("Subject"), "A\x80");

  // Once the trailer has /Encrypt, info entries are neither written nor read: the setter stores
  // nothing and the getter returns "".
  doc.Trailer()->SetValue("Encrypt", doc.Pool().NewDictionary());
  doc.SetInfoEntry("Author", "someone");
  EXPECT_EQ(doc.InfoDict()->GetValue("Author"), nullptr);
  EXPECT_EQ(doc.GetInfoEntry("Subject"), "");
}
