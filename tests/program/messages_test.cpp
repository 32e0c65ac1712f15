// Message texts by string id, their fallback, and the error box alone.
#include <iterator>
#include <string>

#include "harness.h"
#include "kernel/resources.h"
#include "messages/messages.h"
#include "shell/shell.h"

namespace {

using harness::ProgramTest;

// Calls the lookup directly, with no screen steps and no Run(). The table mixes ids that have a
// text with ids that fall into gaps, so both paths go through the same loop.
TEST_F(ProgramTest, LoadMessageTextAndItsFallback) {
  // Set by hand because nothing here starts the program before the first load.
  AppInstance = w16::kTaskInstance;
  const struct {
    // Signed 16 bits hold the highest id used, 11004, and keep -5 negative, so the fallback has to
    // print the number with its sign.
    INT16 id;
    // For an id without a text this is the fallback with the number in decimal. The gaps sit
    // beside real entries: 10 lies between 9 and 11, 10001 follows 10000, and 10072 follows 10071,
    // the end of a run.
    const char* text;
  } cases[] = {
      {2, "Cannot locate port for time service!"},
      {17, "Version 2.0.0 or later of CTL3D.DLL needed!"},
      {18, "Unable to set the system time!"},
      {10051, "WSAENETUNREACH: Network in unreachable"},
      {11004, "WSANO_DATA: Valid name, no data record of requested type"},
      {0, "Windows Sockets error 0"},
      {1, "Windows Sockets error 1"},
      {10, "Windows Sockets error 10"},
      {10001, "Windows Sockets error 10001"},
      {10072, "Windows Sockets error 10072"},
      {10101, "Windows Sockets error 10101"},
      {-5, "Windows Sockets error -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(LoadMessageText(c.id), c.text);
  }
  // One shared buffer: each fetch overwrites the last.
  LPSTR first = LoadMessageText(3);
  // From here on, first no longer reads as message 3; a caller that needs both texts must copy the
  // first before fetching the second.
  LPSTR second = LoadMessageText(11001);
  // Compares the two pointers, not the characters behind them.
  EXPECT_EQ(first, second);
  // Reads through the older pointer on purpose: it must now show the text of 11001.
  EXPECT_STREQ(first, "WSAHOST_NOT_FOUND: Host not found");
}

// Every message and WinSock text as the program's documentation words it,
// written out here on their own so that a changed text in the table shows.
const struct {
  INT16 id;
  const char* text;
} kTexts[] = {
    {2, "Cannot locate port for time service!"},
    {3, "Unrecognized host name."},
    {4, "Cannot obtain socket for connection!"},
    {5, "Cannot connect to remote server!"},
    {6, "Cannot send query to remote server!"},
    {7, "Error occurred during retrieval!"},
    {8, "Error occurred during shutdown!"},
    {9, "There is an active socket connection!"},
    {11, "Unable to get the time from server."},
    {12, "Error occurred during initialization!"},
    {13, "Error occurred attempting to cancel request!"},
    {14, "Windows Sockets version 1.1 needed!"},
    {15, "Cannot bind socket to local port!"},
    {16, "Oops... You may have a broken WinSock.DLL!"},
    {17, "Version 2.0.0 or later of CTL3D.DLL needed!"},
    {10000, "WSABASEERR: No error"},
    {10004, "WSAEINTR: Interrupted system call"},
    {10009, "WSAEBADF: Bad file number"},
    {10013, "WSAEACCES: Permission denied"},
    {10014, "WSAEFAULT: Bad address"},
    {10022, "WSAEINVAL: Invalid parameter"},
    {10024, "WSAEMFILE: Out of file handles"},
    {10035, "WSAEWOULDBLOCK: Operation would block"},
    {10036, "WSAEINPROGRESS: Operation now in progress"},
    {10037, "WSAEALREADY: Operation already in progress"},
    {10038, "WSAENOTSOCK: Socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ: Destination address required"},
    {10040, "WSAEMSGSIZE: Message too long"},
    {10041, "WSAEPROTOTYPE: Protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT: Bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT: Protocol not supported"},
    {10044, "WSAESOCKTNOSUPPORT: Socket type not supported"},
    {10045, "WSAEOPNOTSUPP: Operation not supported on socket"},
    {10046, "WSAEPFNOSUPPORT: Protocol family not supported"},
    {10047, "WSAEAFNOSUPPORT: Address family not supported by protocol family"},
    {10048, "WSAEADDRINUSE: Address already in use"},
    {10049, "WSAEADDRNOTAVAIL: Cannot assign requested address"},
    {10050, "WSAENETDOWN: Network is down"},
    {10051, "WSAENETUNREACH: Network in unreachable"},
    {10052, "WSANETRESET: Net dropped connection or reset"},
    {10053, "WSAECONNABORTED: Software caused connection abort"},
    {10054, "WSAECONNRESET: Connection reset by peer"},
    {10055, "WSAENOBUFS: No buffers space available"},
    {10056, "WSAEICONN: Socket is already connected"},
    {10057, "WSAENOTCONN: Socket is not connected"},
    {10058, "WSAESHUTDOWN: Cannot send after socket shutdown"},
    {10059, "WSAETOOMANYREFS: Too many references, cannot splice"},
    {10060, "WSAETIMEDOUT: Connection timed out"},
    {10061, "WSAECONNREFUSED: Connection refused"},
    {10062, "WSAELOOP: Too many levels of symbolic links"},
    {10063, "WSAENAMETOOLONG: File name too long"},
    {10064, "WSAEHOSTDOWN: Host is down"},
    {10065, "WSAEHOSTUNREACH: No Route to Host"},
    {10066, "WSAENOTEMPTY: Directory not empty"},
    {10067, "WSAEPROCLIM: Too many processes"},
    {10068, "WSAEUSERS: Too many users"},
    {10069, "WSAEDQUOT: Disc Quota Exceeded"},
    {10070, "WSAESTALE: Stale NFS file handle"},
    {10071, "WSAEREMOT: Too many levels of remote in path"},
    {10091, "WSASYSNOTREADY: Network SubSystem is unavailable"},
    {10092, "WSAVERNOTSUPPORTED: WINSOCK DLL Version not supported"},
    {10093, "WSANOTINITIALISED: Windows Sockets API not initialized"},
    {11001, "WSAHOST_NOT_FOUND: Host not found"},
    {11002, "WSATRY_AGAIN: Non-Authoritative Host not found"},
    {11003, "WSANO_RECOVERY: Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "WSANO_DATA: Valid name, no data record of requested type"},
};

// Checks the lookup against the list above, then runs the program once to see two of these texts
// joined in a box.
TEST_F(ProgramTest, EveryMessageAndWinsockTextAsWorded) {
  AppInstance = w16::kTaskInstance;
  // Fifteen program messages and 51 WinSock texts. Id 18 is not in this list; the test before it
  // covers that one. The count catches a row dropped from the list, which the loop alone would not
  // notice.
  EXPECT_EQ(std::size(kTexts), 66u);
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.id);
    EXPECT_STREQ(LoadMessageText(t.id), t.text);
  }
  // What the user sees: a failure's box shows message and WinSock text.
  screen().Then([] { ReportError(13, 10047); });
  // Queued before Run(), so the answer is ready when the step above brings up the box.
  screen().Answer(IDOK);
  EXPECT_EQ(Run(), 0);
  // An assertion that stops the test, since the next line indexes the first box.
  ASSERT_EQ(screen().Boxes().size(), 1u);
  // Message, line feed, WinSock text. Both come from the longest in the list, 44 and 64
  // characters, so the box must hold 109. As fetches share one buffer, the first text has to be
  // kept before the second is loaded.
  EXPECT_EQ(screen().Boxes()[0].text,
            "Error occurred attempting to cancel request!\nWSAEAFNOSUPPORT: Address family not supported by protocol family");
}

// Walks the program's own table instead of the written list, so it also reaches the entries that
// list leaves out.
TEST_F(ProgramTest, EveryTableTextFitsTheBuffer) {
  AppInstance = w16::kTaskInstance;
  for (int i = 0; i < StringTableCount(); ++i) {
    const STRINGRES16& s = StringTableEntries()[i];
    SCOPED_TRACE(s.id);
    // At most 127 characters, which leaves one of 128 bytes for the terminating zero.
    EXPECT_LT(std::string(s.text).size(), 128u);
    // A text cut short on loading would differ from its table entry here.
    EXPECT_STREQ(LoadMessageText(static_cast<INT16>(s.id)), s.text);
  }
  // 76 entries in all. Without a fixed total, an empty or shortened table would pass the loop
  // unnoticed.
  EXPECT_EQ(StringTableCount(), 16 + 9 + 51) << "the program's messages, the NTP replies' and the WinSock texts";
}

// Here the box is raised from inside the running program, so it can be checked for its owner and
// sound as well as its text.
TEST_F(ProgramTest, ShowErrorBoxBeepsAndWritesNoLog) {
  screen().Then([] { ShowErrorBox(10050); });
  std::vector<std::string> rows;
  // Copied in a later step, after the box call, while the program still runs; the checks follow
  // once Run() has returned.
  screen().Then([&] { rows = screen().Rows(); });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(screen().Boxes().size(), 1u);
  const auto& box = screen().Boxes()[0];
  EXPECT_EQ(box.text, "WSAENETDOWN: Network is down");
  EXPECT_EQ(box.title, "Clockwell");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONHAND));
  EXPECT_EQ(box.beep, static_cast<UINT>(MB_ICONHAND));
  // Keeps the next comparison meaningful: two null handles would also be equal.
  EXPECT_NE(box.owner, 0);
  EXPECT_EQ(box.owner, MainWindow);
  // Any text on a row would mean the error had been drawn in the log view too.
  for (const auto& row : rows) EXPECT_TRUE(row.empty()) << row;
}

}  // namespace
