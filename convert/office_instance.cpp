#include "convert/office_instance.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/digest.h>

#include "convert/child_process.h"
#include "convert/conversion_error.h"
#include "platform/atomic_file.h"
#include "platform/termination.h"

namespace veltrane::convert {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

const char kOfficeProgram[] = "/usr/lib/libreoffice/program";

// The context of our own side of the bridge; made once, kept for the life of the process.
Reference<css::uno::XComponentContext> LocalContext() {
  static Reference<css::uno::XComponentContext>* context = [] {
    setenv("URE_BOOTSTRAP",
           (std::string("vnd.sun.star.pathname:") + kOfficeProgram + "/fundamentalrc").c_str(), 0);
    return new Reference<css::uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext(
        FromUtf8(std::string("file://") + kOfficeProgram + "/unorc")));
  }();
  return *context;
}

std::string UniquePipeName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  std::ostringstream name;
  name << "veltrane_" << getpid() << '_' << counter++ << '_' << std::hex << random();
  return name.str();
}

// Where the word processor puts its named pipes: a fixed system folder, whatever TMPDIR says.
std::string PipeFolder() { return access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp"; }

// The socket of a named pipe of the word processor.
fs::path PipeSocket(const std::string& name) {
  return fs::path(PipeFolder()) / ("OSL_PIPE_" + std::to_string(getuid()) + "_" + name);
}

// The pipe through which a second start with the same profile would hand over its work, named
// after the MD5 of the profile's URL (UTF-16 code units, hexadecimal digits without padding).
std::string SingleInstancePipeName(const rtl::OUString& profile_url) {
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(profile_url.getStr(), static_cast<sal_uInt32>(profile_url.getLength() * sizeof(sal_Unicode)),
                 digest, sizeof digest);
  std::ostringstream name;
  name << "SingleOfficeIPC_" << std::hex;
  for (sal_uInt8 byte : digest) name << static_cast<unsigned>(byte);
  return name.str();
}

// Pipes named by UniquePipeName() for a process of ours that no longer runs.
void RemoveDeadProcessesPipes() {
  const std::string prefix = PipeSocket("veltrane_").filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(PipeFolder(), error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    std::error_code ignored;
    if (owner > 1 && kill(owner, 0) != 0 && errno == ESRCH && entry->is_socket(ignored)) fs::remove(entry->path(), ignored);
  }
}

// A folder emptied (or made, private) for the word processor's temporary files.
void MakeEmptyFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, ignored);
}

// "7.4" from the installation's ProductKey ("LibreOffice 7.4").
std::string InstalledVersion() {
  std::ifstream in(std::string(kOfficeProgram) + "/bootstraprc");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("ProductKey=", 0) != 0) continue;
    const auto space = line.rfind(' ');
    if (space != std::string::npos) return line.substr(space + 1);
  }
  return "";
}

}  // namespace

std::string ToUtf8(const rtl::OUString& text) {
  return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

rtl::OUString FromUtf8(const std::string& text) {
  return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

rtl::OUString FileUrl(const fs::path& path) {
  rtl::OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(fs::absolute(path).string()), url) !=
      osl::FileBase::E_None) {
    throw ConversionError("Not a valid file path: " + path.string());
  }
  return url;
}

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value) {
  css::beans::PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

css::uno::Sequence<css::beans::PropertyValue> Properties(
    const std::vector<css::beans::PropertyValue>& list) {
  return css::uno::Sequence<css::beans::PropertyValue>(list.data(),
                                                       static_cast<sal_Int32>(list.size()));
}

void SeedOfficeProfile(const fs::path& profile) {
  const fs::path settings = profile / "user" / "registrymodifications.xcu";
  struct Setting {
    const char* path;
    const char* name;
    std::string value;
  };
  const std::vector<Setting> wanted = {
      // Without the version a headless start reruns its first-start checks (seconds each time).
      {"/org.openoffice.Setup/Product", "ooSetupLastVersion", InstalledVersion()},
      {"/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false"},
      {"/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false"},
      // Documents come from outside: their macros never run.
      {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"},
      // Work the word processor does while it is idle between our calls, for a user at the keyboard:
      // spelling marks and the word-completion list change nothing in a PDF.
      {"/org.openoffice.Office.Linguistic/SpellChecking", "IsSpellAuto", "false"},
      {"/org.openoffice.Office.Writer/AutoFunction/Completion", "Enable", "false"},
      {"/org.openoffice.Office.Writer/AutoFunction/Completion", "CollectWords", "false"},
  };
  std::string xml;
  if (std::ifstream in{settings, std::ios::binary}) {
    std::ostringstream content;
    content << in.rdbuf();
    xml = content.str();
  }
  const std::string closing = "</oor:items>";
  if (xml.find(closing) == std::string::npos) {
    xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
        closing + "\n";
  }
  // A profile from an earlier version of this program gets the settings added since; what the
  // profile already says is left as it is.
  std::string added;
  for (const auto& s : wanted) {
    const std::string key = std::string("oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name + "\"";
    if (xml.find(key) != std::string::npos) continue;
    added += "<item " + key + " oor:op=\"fuse\"><value>" + s.value + "</value></prop></item>\n";
  }
  if (added.empty()) return;
  xml.insert(xml.rfind(closing), added);
  fs::create_directories(settings.parent_path());
  if (!platform::WriteFileAtomically(settings, xml)) throw ConversionError("Cannot write " + settings.string());
}

namespace {

// Our calls run on the word processor's request threads, whose memory pool gives its free memory
// back to the system after every document and takes it again (zeroed pages) for the next; kept, the
// same peak serves every document. A user's own settings come after ours and win.
std::string MemoryTunables() {
  std::string tunables = "glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432";
  if (const char* own = std::getenv("GLIBC_TUNABLES"); own && *own) tunables += std::string(":") + own;
  return tunables;
}

}  // namespace

OfficeInstance::OfficeInstance(const fs::path& profile, std::chrono::seconds timeout)
    : temp_folder_(profile / "tmp") {
  SeedOfficeProfile(profile);
  const std::string pipe = UniquePipeName();
  const rtl::OUString profile_url = FileUrl(profile);
  sockets_ = {PipeSocket(pipe), PipeSocket(SingleInstancePipeName(profile_url))};
  // Its temporary files go beside its profile, out of the shared temporary folder; what a killed
  // instance left there is removed by the next one on this profile.
  MakeEmptyFolder(temp_folder_);
  // The same for the pipes of an instance killed before it was connected.
  RemovePipeSockets();
  RemoveDeadProcessesPipes();
  platform::RegisterTemporaryPath(temp_folder_);
  for (const auto& socket : sockets_) platform::RegisterTemporaryPath(socket);
  const std::vector<std::string> command = {
      std::string(kOfficeProgram) + "/soffice.bin", "-env:UserInstallation=" + ToUtf8(profile_url),
      "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
      "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
  const std::vector<std::string> environment = {"TMPDIR=" + temp_folder_.string(), "SAL_ENABLE_FILE_LOCKING=1",
                                                "GLIBC_TUNABLES=" + MemoryTunables()};
  // The office program itself, without its launcher: then it is our child and dies with us. The
  // launcher adds only a splash screen and the restart that a new profile asks for once.
  pid_ = StartProcess(command, true, environment);
  watchdog_ = std::thread([this] { WatchdogLoop(); });
  try {
    auto resolver = css::bridge::UnoUrlResolver::create(LocalContext());
    const auto url = FromUtf8("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Reference<css::uno::XComponentContext> remote;
    int restarts = 0;
    while (!remote.is()) {
      try {
        remote.set(resolver->resolve(url), UNO_QUERY_THROW);
      } catch (const css::connection::NoConnectException&) {
        if (!Running()) {
          if (!RestartRequested() || ++restarts > 2) {
            throw ConversionError("The word processor ended while starting", kWordProcessorFailedString);
          }
          pid_ = StartProcess(command, true, environment);
          continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
          throw ConversionError("The word processor did not start in time", kWordProcessorFailedString);
        }
        // A refused connection costs microseconds: a short step lets the document open as soon
        // as the word processor listens.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    desktop_ = css::frame::Desktop::create(remote);
    context_ = remote;
    // The bridge is connected and nobody else may connect: the pipes' names are not needed any
    // more, and a killed office cannot leave them behind.
    RemovePipeSockets();
  } catch (...) {
    failed_ = true;
    std::exception_ptr error = std::current_exception();
    Quit();
    try {
      std::rethrow_exception(error);
    } catch (const css::uno::Exception& e) {
      throw ConversionError("Cannot connect to the word processor: " + ToUtf8(e.Message),
                            kWordProcessorFailedString);
    }
  }
}

OfficeInstance::~OfficeInstance() { Quit(); }

void OfficeInstance::Quit() {
  if (!failed_ && desktop_.is() && Running()) {
    try {
      desktop_->terminate();
    } catch (...) {
      // The bridge usually drops while the office goes down.
    }
  }
  desktop_.clear();
  context_.clear();
  if (failed_ || !WaitForProcess(pid_, std::chrono::seconds(10))) KillProcessGroup(pid_);
  RemovePipeSockets();
  platform::RemoveTemporaryPath(temp_folder_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

void OfficeInstance::RemovePipeSockets() {
  for (const auto& socket : sockets_) {
    std::error_code ignored;
    if (fs::is_socket(fs::symlink_status(socket, ignored))) fs::remove(socket, ignored);
    platform::ForgetTemporaryPath(socket);
  }
}

bool OfficeInstance::Running() {
  return pid_ > 1 && !WaitForProcess(pid_, std::chrono::milliseconds(0), &exit_code_);
}

bool OfficeInstance::RestartRequested() const {
  // The office's exit codes for "start me again" (after a crash, and after setting up a profile).
  return exit_code_ == 79 || exit_code_ == 81;
}

void OfficeInstance::WatchdogLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      wake_.wait(lock);
    } else if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
               std::chrono::steady_clock::now() >= deadline_) {
      fired_ = true;
      armed_ = false;
      if (pid_ > 1) kill(-pid_, SIGKILL);  // the pending call then returns with an error at once
    }
  }
}

void OfficeInstance::Call(
    const std::function<void(const Reference<css::frame::XDesktop2>&)>& call,
    std::chrono::seconds timeout) {
  if (failed_) throw ConversionError("The word processor failed before", kWordProcessorFailedString);
  {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + timeout;
    armed_ = true;
    fired_ = false;
  }
  wake_.notify_all();
  std::string error;
  int language_string = 0;
  // `answered`: the word processor reported an error about the document (it cannot be read, its
  // content is not what its name says) and is as sound as before; it serves the next document.
  bool threw = false, disposed = false, answered = false;
  try {
    call(desktop_);
  } catch (const css::lang::DisposedException& e) {
    threw = disposed = true;  // the bridge went down with the office
    error = ToUtf8(e.Message);
  } catch (const css::uno::RuntimeException& e) {
    threw = true;  // the bridge, or the office itself, failed
    error = ToUtf8(e.Message);
  } catch (const css::uno::Exception& e) {
    threw = answered = true;
    error = ToUtf8(e.Message);
  } catch (const ConversionError& e) {
    threw = answered = true;
    error = e.what();
    language_string = e.language_string();
  } catch (const std::exception& e) {
    threw = true;
    error = e.what();
  }
  bool fired;
  {
    std::lock_guard lock(mutex_);
    armed_ = false;
    fired = fired_;
  }
  if (fired) {
    failed_ = true;
    throw ConversionError("The word processor did not answer within " +
                              std::to_string(timeout.count()) + " seconds",
                          kWordProcessorFailedString);
  }
  if (!threw) return;
  if (answered && Running()) {
    throw ConversionError(error.empty() ? "The word processor reported an error" : error, language_string);
  }
  failed_ = true;
  // A killed office drops the bridge before its launcher has been reaped.
  if (disposed || WaitForProcess(pid_, std::chrono::milliseconds(300))) {
    throw ConversionError("The word processor ended unexpectedly" +
                              (error.empty() ? std::string() : ": " + error),
                          kWordProcessorFailedString);
  }
  throw ConversionError(error.empty() ? "The word processor reported an error" : error,
                        language_string);
}

}  // namespace veltrane::convert
