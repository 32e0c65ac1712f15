// The command line's options, read before the task starts: rdate's letters
// where rdate has them, and nothing that rdate means otherwise.
#include "shell/options.h"

#include "clockwell_usage.h"
#include "settings/settings.h"
#include "w16console.h"

RUNOPTIONS RunOptions;

// What an option does: set a field of RunOptions to a value, take a port,
// or answer the command line by itself.
#define DOES_SET 0
#define DOES_PORT 1
#define DOES_HELP 2
#define DOES_VERSION 3

struct OPTIONROW {
  char letter;  // 0: long form only
  LPCSTR name;  // the long form, or null
  INT16 does;   // DOES_*
  INT16* field;
  INT16 value;
};

static const OPTIONROW OptionTable[] = {
    {'h', "help", DOES_HELP, nullptr, 0},
    {'V', "version", DOES_VERSION, nullptr, 0},
    {'p', nullptr, DOES_SET, &RunOptions.PrintOnly, 1},
    {'s', nullptr, DOES_SET, &RunOptions.PrintOnly, 0},
    {'u', "udp", DOES_SET, &RunOptions.Protocol, PROTOCOL_UDP},
    {0, "tcp", DOES_SET, &RunOptions.Protocol, PROTOCOL_TCP},
    {'n', "ntp", DOES_SET, &RunOptions.Protocol, PROTOCOL_NTP},
    {'4', nullptr, DOES_SET, &RunOptions.Family, 4},
    {'6', nullptr, DOES_SET, &RunOptions.Family, 6},
    {'o', "port", DOES_PORT, nullptr, 0},
    {'a', nullptr, DOES_SET, &RunOptions.Slew, 1},
    {'q', nullptr, DOES_SET, &RunOptions.Quiet, 1},
};

// A one-line usage problem, `what` put into `format`.
static INT16 Bad(LPSTR problem, int size, LPCSTR format, LPCSTR what) {
  char line[128];
  wsprintf(line, format, what);
  lstrcpyn(problem, line, size);
  return OPTIONS_BAD;
}

// A port is a decimal number from 1 to 65535, nothing else.
static INT16 ReadPort(LPCSTR text, LPSTR problem, int problem_size) {
  DWORD port = 0;
  int digits = 0;
  for (LPCSTR p = text; *p; ++p, ++digits) {
    if (*p < '0' || *p > '9' || digits >= 5) {
      port = 0;
      break;
    }
    port = port * 10 + static_cast<DWORD>(*p - '0');
  }
  if (port == 0 || port > 65535) return Bad(problem, problem_size, "not a port: '%.40s' (1 to 65535)", text);
  RunOptions.Port = static_cast<WORD>(port);
  return OPTIONS_RUN;
}

// What one option does, with its value where it takes one.
static INT16 Perform(const OPTIONROW* row, LPCSTR value, LPSTR problem, int problem_size) {
  switch (row->does) {
    case DOES_HELP:
      return OPTIONS_HELP;
    case DOES_VERSION:
      return OPTIONS_VERSION;
    case DOES_PORT:
      return ReadPort(value, problem, problem_size);
  }
  *row->field = row->value;
  return OPTIONS_RUN;
}

static const OPTIONROW* FindLetter(char letter) {
  for (const OPTIONROW& row : OptionTable)
    if (row.letter != 0 && row.letter == letter) return &row;
  return nullptr;
}

// The row of a long option: `text` is the name behind "--", up to its end
// or an "=".
static const OPTIONROW* FindName(LPCSTR text, int length) {
  for (const OPTIONROW& row : OptionTable) {
    if (!row.name || lstrlen(row.name) != length) continue;
    int i = 0;
    while (i < length && row.name[i] == text[i]) ++i;
    if (i == length) return &row;
  }
  return nullptr;
}

// One long option, "--name" or "--name=value"; `next` is the argument behind
// it, taken as its value where it needs one (`*used` then says so).
static INT16 ReadLong(LPCSTR text, LPCSTR next, BOOL* used, LPSTR problem, int size) {
  int length = 0;
  while (text[length] && text[length] != '=') ++length;
  const OPTIONROW* row = length <= 40 ? FindName(text, length) : nullptr;
  if (!row) return Bad(problem, size, "unknown option '--%.40s'", text);
  LPCSTR value = nullptr;
  if (text[length] == '=') {
    if (row->does != DOES_PORT) return Bad(problem, size, "option '--%s' takes no value", row->name);
    value = text + length + 1;
  } else if (row->does == DOES_PORT) {
    if (!next) return Bad(problem, size, "option '--%s' needs a PORT", row->name);
    value = next;
    *used = TRUE;
  }
  return Perform(row, value, problem, size);
}

// A bundle of short options ("-pu"); one that takes a value takes the rest
// of the bundle, or else the next argument.
static INT16 ReadShort(LPCSTR text, LPCSTR next, BOOL* used, LPSTR problem, int size) {
  for (LPCSTR p = text; *p; ++p) {
    const OPTIONROW* row = FindLetter(*p);
    if (!row) {
      char letter[2] = {*p, 0};
      return Bad(problem, size, "unknown option '-%s'", letter);
    }
    if (row->does == DOES_PORT) {
      if (p[1] != 0) return Perform(row, p + 1, problem, size);
      if (!next) {
        char letter[2] = {*p, 0};
        return Bad(problem, size, "option '-%s' needs a PORT", letter);
      }
      *used = TRUE;
      return Perform(row, next, problem, size);
    }
    INT16 result = Perform(row, nullptr, problem, size);
    if (result != OPTIONS_RUN) return result;
  }
  return OPTIONS_RUN;
}

INT16 ReadOptions(int count, char** args, int* first, LPSTR problem, int problem_size) {
  RunOptions = RUNOPTIONS{};
  problem[0] = '\0';
  int i = 0;
  while (i < count) {
    LPCSTR arg = args[i];
    // No host name or address starts with "-": whatever does is an option.
    if (arg[0] != '-') break;
    if (arg[1] == '-' && arg[2] == '\0') {
      ++i;
      break;
    }
    if (arg[1] == '\0') return Bad(problem, problem_size, "unknown option '%s'", arg);
    LPCSTR next = i + 1 < count ? args[i + 1] : nullptr;
    BOOL used = FALSE;
    INT16 result = arg[1] == '-' ? ReadLong(arg + 2, next, &used, problem, problem_size)
                                 : ReadShort(arg + 1, next, &used, problem, problem_size);
    if (result != OPTIONS_RUN) return result;
    i += used ? 2 : 1;
  }
  *first = i;
  return OPTIONS_RUN;
}

void ApplyOptions() {
  if (RunOptions.PrintOnly) AppSettings.UpdateSysTime = 0;
  if (RunOptions.Protocol == PROTOCOL_TCP || RunOptions.Protocol == PROTOCOL_UDP) {
    AppSettings.UseTCP = RunOptions.Protocol == PROTOCOL_TCP;
    AppSettings.UseNTP = 0;
  } else if (RunOptions.Protocol == PROTOCOL_NTP) {
    AppSettings.UseNTP = 1;
    AppSettings.UseTCP = 0;
  }
  if (RunOptions.Family != 0) AppSettings.AddressFamily = RunOptions.Family;
  AppSettings.Port = RunOptions.Port;
  AppSettings.SlewClock = RunOptions.Slew;
  ConsoleQuiet(RunOptions.Quiet);
}

LPCSTR UsageText() { return ClockwellUsage; }

LPCSTR VersionText() { return "veskorn (Clockwell) " CLOCKWELL_VERSION "\n"; }

// Whether the argument names a host: a blank one does not.
static BOOL NamesHost(LPCSTR arg) {
  for (LPCSTR p = arg; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') return TRUE;
  return FALSE;
}

int RunCommand(int argc, char** argv, int (*run)(int argc, char** argv)) {
  char problem[128];
  int first = 0;
  int count = argc > 1 ? argc - 1 : 0;
  INT16 result = ReadOptions(count, argv + 1, &first, problem, sizeof problem);
  // Options shape one query: without a host there is none.
  if (result == OPTIONS_RUN && first > 0 && (first >= count || !NamesHost(argv[1 + first]))) {
    lstrcpy(problem, "the options need a HOST");
    result = OPTIONS_BAD;
  }
  switch (result) {
    case OPTIONS_HELP:
      ConsoleWrite(CONSOLE_OUT, UsageText());
      return 0;
    case OPTIONS_VERSION:
      ConsoleWrite(CONSOLE_OUT, VersionText());
      return 0;
    case OPTIONS_BAD:
      ConsoleWrite(CONSOLE_ERR, "veskorn: ");
      ConsoleWrite(CONSOLE_ERR, problem);
      ConsoleWrite(CONSOLE_ERR, "\n");
      ConsoleWrite(CONSOLE_ERR, UsageText());
      return 2;
  }
  // The task sees the program's name and what follows the options.
  argv[first] = argv[0];
  return run(argc - first, argv + first);
}
