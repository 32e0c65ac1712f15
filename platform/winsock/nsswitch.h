// Which sources the system's name service switch asks for a database, as
// far as the lookups need to know: whether the local files come first, and
// whether nothing but local files is asked at all.
#pragma once

#include <string>

namespace w16::sock {

struct NssOrder {
  bool files_first = false;  // "files" is the first source
  bool local_only = false;   // every source reads a local file ("files", "db")
};

// From the text of an nsswitch.conf; a database it does not name gets the
// default of neither (its sources are not known here). Without `db_files`
// (no database files of the "db" source on this machine) a "db" source can
// only be unavailable, so the switch goes on past it unless an action
// follows it.
NssOrder ParseNssOrder(const std::string& text, const std::string& database, bool db_files = true);

// From /etc/nsswitch.conf, read on first use: the C library too reads it
// once, not at every lookup.
NssOrder SystemNssOrder(const std::string& database);

}  // namespace w16::sock
