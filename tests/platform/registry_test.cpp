/*
 * Tests Registry, the per-hive store kept as a .reg text file under the home's registry folder. It
 * goes through the public calls and through detail::Parse and Serialize, which read the file as
 * another process would. It covers every value kind, keys and their subtrees, batches that delay
 * the file write, recovery from an unreadable file, and processes changing one hive at once.
 */
#include "platform/registry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/registry_text.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public testing::TempHome {
 protected:
  // Each hive has its own file, named by HiveName plus .reg.
  fs::path HiveFile(Hive h = Hive::CurrentUser) { return home_ / "registry" / (std::string(HiveName(h)) + ".reg"); }
};

TEST_F(RegistryTest, EveryValueKindSurvivesTheFileRoundTrip) {
  // Strings chosen for escaping: empty, quotes, backslashes including a trailing one, line breaks
  // and a tab, text beyond ASCII, raw bytes, and a name holding = and quotes.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Empty", ""},
      {"Quotes", "say \"hi\""},
      {"Backslashes", "C:\\dir\\file.doc\\"},
      {"Lines", "Memo\r\nreport\nlast\ttab"},
      {"NonAscii", "Grüße € 日本"},
      {"NotUtf8", std::string("\xff\x80\x01 x", 5)},
      {"Name with = and \"q\"", "v"},
  };
  std::vector<uint8_t> all_bytes(256);
  for (int i = 0; i < 256; ++i) all_bytes[i] = static_cast<uint8_t>(i);

  Registry reg(Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKey("Software\\tarnwick-works\\Quillet\\Setting", true));
  for (const auto& [name, value] : strings) ASSERT_TRUE(reg.WriteString(name, value));
  ASSERT_TRUE(reg.WriteDWord("hTimeout", 10));
  ASSERT_TRUE(reg.WriteDWord("Max", 0xFFFFFFFFu));
  ASSERT_TRUE(reg.WriteBinary("Bytes", all_bytes));
  ASSERT_TRUE(reg.WriteBinary("NoBytes", {}));
  // An empty value name is the key's default value, which is written as @.
  ASSERT_TRUE(reg.WriteString("", "default text"));

  const std::string text = ReadFile(HiveFile());
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\tarnwick-works\\Quillet\\Setting]\n"), std::string::npos);
  // A DWORD is written as eight lowercase hex digits, so 10 becomes 0000000a.
  EXPECT_NE(text.find("\"hTimeout\"=dword:0000000a\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default text\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quotes\"=\"say \\\"hi\\\"\"\n"), std::string::npos);

  // Parse the file as another process would and compare every value.
  std::string error;
  auto parsed = detail::Parse(text, Hive::CurrentUser, error);
  ASSERT_TRUE(parsed) << error;
  // Serializing the parsed hive gives back exactly the same text, so the written form is stable.
  EXPECT_EQ(detail::Serialize(*parsed, Hive::CurrentUser), text);
  const auto* key = parsed->Find("software\\TARNWICK-WORKS\\quillet\\setting");
  ASSERT_NE(key, nullptr);
  for (const auto& [name, value] : strings) {
    // Values are stored under Fold(name), and the at("bytes") and at("max") lookups show that the
    // folded form is lowercase.
    auto it = key->values.find(detail::Fold(name));
    ASSERT_NE(it, key->values.end()) << name;
    EXPECT_EQ(it->second.data, value) << name;
    EXPECT_EQ(reg.ReadString(name), value) << name;
  }
  // Binary data is kept byte for byte in the same data string that text values use.
  EXPECT_EQ(key->values.at("bytes").data, std::string(all_bytes.begin(), all_bytes.end()));
  EXPECT_EQ(reg.ReadBinary("BYTES"), all_bytes);
  EXPECT_EQ(reg.ReadBinary("nobytes"), std::vector<uint8_t>{});
  EXPECT_EQ(reg.ReadDWord("HTIMEOUT"), 10u);
  EXPECT_EQ(key->values.at("max").dword, 0xFFFFFFFFu);
  EXPECT_EQ(reg.ReadString(""), "default text");
  // A value read as the wrong kind is absent, not converted.
  EXPECT_FALSE(reg.ReadDWord("Quotes"));
  EXPECT_EQ(reg.GetValueKind("bytes"), ValueKind::Binary);

  struct stat st {};
  ASSERT_EQ(::stat(HiveFile().c_str(), &st), 0);
  // The hive file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ReadsAnEditorExportWithOtherForms) {
  // Forms a hand export may use: a byte order mark, CRLF line ends, blank and ; comment lines,
  // hex(1) and hex(4) values, and a hex list continued on the next line.
  WriteFile(HiveFile(Hive::ClassesRoot),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
            "; exported by hand\r\n"
            "[HKEY_CLASSES_ROOT\\.doc]\r\n"
            "@=\"Word.Document.8\"\r\n"
            "\"Wide\"=hex(1):41,00,e9,00,00,00\r\n"
            "\"Num\"=hex(4):2a,00,00,00\r\n"
            "\"Long\"=hex:01,02,\\\r\n"
            "  03,04\r\n");
  Registry reg(Hive::ClassesRoot);
  ASSERT_TRUE(reg.OpenKeyReadOnly(".DOC"));
  EXPECT_EQ(reg.ReadString(""), "Word.Document.8");
  EXPECT_EQ(reg.ReadString("wide"), "A\xC3\xA9");
  // hex(4) bytes are little-endian, so 2a,00,00,00 is 0x2a, which is 42.
  EXPECT_EQ(reg.ReadDWord("num"), 42u);
  // The trailing backslash joins the next line, and that line's leading spaces are dropped.
  EXPECT_EQ(reg.ReadBinary("long"), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(reg.WriteString("x", "read-only key"));
}

TEST_F(RegistryTest, KeysAreCreatedEnumeratedAndDeletedWithTheirSubtree) {
  Registry reg(Hive::ClassesRoot);
  // Without the create flag a missing key is not opened.
  EXPECT_FALSE(reg.OpenKey("docFile\\shell", false));
  ASSERT_TRUE(reg.OpenKey("docFile\\shell\\koraquillet\\command", true));
  ASSERT_TRUE(reg.WriteString("", "\"/bin/veltrane\" \"%1\""));
  ASSERT_TRUE(reg.OpenKey("docFile\\shell\\open", true));
  ASSERT_TRUE(reg.OpenKey("docFile shell", true));  // sorts between a key and its subkeys
  ASSERT_TRUE(reg.OpenKey("docFileX", true));

  ASSERT_TRUE(reg.OpenKey("DOCFILE\\Shell", false));
  // Only the direct subkeys are listed, in the case they were created with.
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"koraquillet", "open"}));
  ASSERT_TRUE(reg.OpenKey("", false));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"docFile", "docFile shell", "docFileX"}));

  EXPECT_TRUE(reg.DeleteKey("docfile\\SHELL\\KoraQuillet"));
  EXPECT_FALSE(reg.KeyExists("docFile\\shell\\koraquillet\\command"));
  EXPECT_TRUE(reg.KeyExists("docFile\\shell\\open"));
  EXPECT_FALSE(reg.DeleteKey("docFile\\shell\\koraquillet"));
  // Deleting docFile removes everything below it, but not keys that only share its name as a
  // prefix.
  EXPECT_TRUE(reg.DeleteKey("docFile"));
  EXPECT_FALSE(reg.KeyExists("docFile\\shell\\open"));
  EXPECT_TRUE(reg.KeyExists("docFile shell"));
  EXPECT_TRUE(reg.KeyExists("docFileX"));

  ASSERT_TRUE(reg.OpenKey("a", true));
  ASSERT_TRUE(reg.WriteDWord("v", 1));
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"v"});
  EXPECT_TRUE(reg.DeleteValue("V"));
  EXPECT_FALSE(reg.DeleteValue("V"));
  EXPECT_FALSE(reg.ValueExists("v"));
}

TEST_F(RegistryTest, ABatchWritesTheFileOnceAtItsEnd) {
  Registry reg(Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKey("Software\\Batch", true));
  const std::string before = ReadFile(HiveFile());
  {
    RegistryBatch batch(Hive::CurrentUser);
    // With a nested batch, the file is still not written until both batches have ended.
    RegistryBatch nested(Hive::CurrentUser);
    for (uint32_t i = 0; i < 50; ++i) ASSERT_TRUE(reg.WriteDWord("v" + std::to_string(i), i));
    EXPECT_EQ(reg.ReadDWord("v49"), 49u);
    // Reads see the new values while the file on disk stays as it was.
    EXPECT_EQ(ReadFile(HiveFile()), before);
  }
  std::string error;
  auto parsed = detail::Parse(ReadFile(HiveFile()), Hive::CurrentUser, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->Find("Software\\Batch")->values.size(), 50u);
}

TEST_F(RegistryTest, UnreadableFileIsKeptAsideAndTheHiveStartsEmpty) {
  const std::string garbage = "this is not a registry file\n\"x\"=dword:1\n";
  WriteFile(HiveFile(), garbage);
  ::testing::internal::CaptureStderr();
  Registry reg(Hive::CurrentUser);
  // The bad file's contents are dropped, so even Software is absent.
  EXPECT_FALSE(reg.OpenKey("Software", false));
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The warning on stderr names the hive file, and the old text is kept in a .bad file beside it.
  EXPECT_NE(err.find("HKEY_CURRENT_USER.reg"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(HiveFile().string() + ".bad"), garbage);

  ASSERT_TRUE(reg.OpenKey("Software", true));
  ASSERT_TRUE(reg.WriteDWord("ok", 1));
  EXPECT_EQ(reg.ReadDWord("ok"), 1u);

  // A second bad file does not overwrite the first one kept aside.
  WriteFile(HiveFile(), "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"v\"=dword:zz\n");
  ::testing::internal::CaptureStderr();
  // dword:zz cannot be parsed, so this read finds the second file bad and the value gone.
  EXPECT_FALSE(reg.ReadDWord("ok"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(HiveFile().string() + ".bad"), garbage);
  // The second copy set aside goes to .bad.2 instead.
  EXPECT_TRUE(fs::exists(HiveFile().string() + ".bad.2"));

  // A write or a batch as the first touch of a bad file (the hive is locked by then).
  for (Hive h : {Hive::ClassesRoot, Hive::LocalMachine}) {
    WriteFile(HiveFile(h), garbage);
    ::testing::internal::CaptureStderr();
    // LocalMachine meets its bad file through a batch, and ClassesRoot through a plain write.
    if (h == Hive::LocalMachine) {
      RegistryBatch batch(h);
      Registry(h).OpenKey("x", true);
    } else {
      Registry(h).OpenKey("x", true);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(HiveFile(h).string() + ".bad"), garbage) << HiveName(h);
    // The key written after the file was set aside is in the new hive.
    EXPECT_TRUE(Registry(h).KeyExists("x")) << HiveName(h);
  }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 120;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      Registry reg(Hive::CurrentUser);
      // Each child writes 120 values under names of its own, so the two sets never overwrite each
      // other.
      bool ok = reg.OpenKey("Software\\Race", true);
      for (int i = 0; i < kWrites && ok; ++i)
        ok = reg.WriteString("p" + std::to_string(c) + "_" + std::to_string(i), std::string(40, 'a' + c));
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string error;
  auto parsed = detail::Parse(ReadFile(HiveFile()), Hive::CurrentUser, error);
  ASSERT_TRUE(parsed) << error;
  const auto* key = parsed->Find("Software\\Race");
  ASSERT_NE(key, nullptr);
  // All 240 values are present, so neither process's writes were lost to the other's.
  EXPECT_EQ(key->values.size(), 2u * kWrites);
  // No .bad file means no read ever met a partly written hive file.
  EXPECT_FALSE(fs::exists(HiveFile().string() + ".bad"));
}

// Reads answer from a cached copy of the hive; a change another process makes must still show,
// even one that leaves the file's size as it was.
TEST_F(RegistryTest, ReaderSeesChangesOfAnotherProcess) {
  Registry reg(Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKey("Software\\Shared", true));
  ASSERT_TRUE(reg.WriteDWord("n", 1));
  ASSERT_EQ(reg.ReadDWord("n"), 1u);
  // Runs change in a forked child and is true only if the child exits with 0.
  const auto in_child = [](const std::function<bool()>& change) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(change() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(in_child([] {
    Registry other(Hive::CurrentUser);
    return other.OpenKey("Software\\Shared", false) && other.WriteDWord("n", 2);
  }));
  // Both 1 and 2 serialize as eight hex digits, so this change leaves the file's size as it was.
  EXPECT_EQ(reg.ReadDWord("n"), 2u);
  ASSERT_TRUE(in_child([] { return Registry(Hive::CurrentUser).DeleteKey("Software\\Shared"); }));
  // After another process deletes the key, the key this object has open no longer has its values.
  EXPECT_FALSE(reg.ValueExists("n"));
  EXPECT_FALSE(reg.KeyExists("Software\\Shared"));
}

}  // namespace
}  // namespace veltrane::platform
