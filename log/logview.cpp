// The log view: what the main window shows of the log.
#include "log/log.h"

LOGVIEW LogView;
