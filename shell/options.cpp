// The command line's options, read before the task starts: rdate's letters
// where rdate has them, and nothing that rdate means otherwise.
#include "shell/options.h"

#include "clockwell_usage.h"
#include "settings/settings.h"
#include "w16console.h"

RUNOPTIONS RunOptions;

struct OPTIONROW {
  char letter;    // 0: long form only
  LPCSTR name;    // the long form, or null
  BOOL argument;  // takes one: PORT
  INT16 (*handler)(LPCSTR argument, LPSTR problem, int problem_size);
};

static INT16 OnHelp(LPCSTR, LPSTR, int) { return OPTIONS_HELP; }
static INT16 OnVersion(LPCSTR, LPSTR, int) { return OPTIONS_VERSION; }
static INT16 OnPrint(LPCSTR, LPSTR, int) {
  RunOptions.PrintOnly = 1;
  return OPTIONS_RUN;
}
static INT16 OnSet(LPCSTR, LPSTR, int) {
  RunOptions.PrintOnly = 0;
  return OPTIONS_RUN;
}
static INT16 OnUdp(LPCSTR, LPSTR, int) {
  RunOptions.Protocol = PROTOCOL_UDP;
  return OPTIONS_RUN;
}
static INT16 OnTcp(LPCSTR, LPSTR, int) {
  RunOptions.Protocol = PROTOCOL_TCP;
  return OPTIONS_RUN;
}
static INT16 OnNtp(LPCSTR, LPSTR, int) {
  RunOptions.Protocol = PROTOCOL_NTP;
  return OPTIONS_RUN;
}
static INT16 OnFour(LPCSTR, LPSTR, int) {
  RunOptions.Family = 4;
  return OPTIONS_RUN;
}
static INT16 OnSix(LPCSTR, LPSTR, int) {
  RunOptions.Family = 6;
  return OPTIONS_RUN;
}
static INT16 OnSlew(LPCSTR, LPSTR, int) {
  RunOptions.Slew = 1;
  return OPTIONS_RUN;
}
static INT16 OnQuiet(LPCSTR, LPSTR, int) {
  RunOptions.Quiet = 1;
  return OPTIONS_RUN;
}

// A one-line usage problem, `what` put into `format`.
static INT16 Bad(LPSTR problem, int size, LPCSTR format, LPCSTR what) {
  char line[128];
  wsprintf(line, format, what);
  lstrcpyn(problem, line, size);
  return OPTIONS_BAD;
}

// A port is a decimal number from 1 to 65535, nothing else.
static INT16 OnPort(LPCSTR text, LPSTR problem, int problem_size) {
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

static const OPTIONROW OptionTable[] = {
    {'h', "help", FALSE, OnHelp}, {'V', "version", FALSE, OnVersion}, {'p', nullptr, FALSE, OnPrint},
    {'s', nullptr, FALSE, OnSet}, {'u', "udp", FALSE, OnUdp},          {0, "tcp", FALSE, OnTcp},
    {'n', "ntp", FALSE, OnNtp},   {'4', nullptr, FALSE, OnFour},       {'6', nullptr, FALSE, OnSix},
    {'o', "port", TRUE, OnPort},  {'a', nullptr, FALSE, OnSlew},       {'q', nullptr, FALSE, OnQuiet},
};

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
    if (!row->argument) return Bad(problem, size, "option '--%s' takes no value", row->name);
    value = text + length + 1;
  } else if (row->argument) {
    if (!next) return Bad(problem, size, "option '--%s' needs a PORT", row->name);
    value = next;
    *used = TRUE;
  }
  return row->handler(value, problem, size);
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
    if (row->argument) {
      if (p[1] != 0) return row->handler(p + 1, problem, size);
      if (!next) {
        char letter[2] = {*p, 0};
        return Bad(problem, size, "option '-%s' needs a PORT", letter);
      }
      *used = TRUE;
      return row->handler(next, problem, size);
    }
    INT16 result = row->handler(nullptr, problem, size);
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
