// File names as the page can read them. Linux names are bytes; the web view lists only names that
// are valid UTF-8, so a folder copied for the page gets names it can list.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qm {

/// Whether `bytes` is valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool is_utf8(std::string_view bytes);

/// `bytes` read as Windows-1252, the usual encoding of names that are not UTF-8 (a Latin-1 "café"
/// from an old archive); the five bytes that code page leaves unassigned become the C1 controls
/// of their value, as browsers read them.
[[nodiscard]] std::string windows_1252_to_utf8(std::string_view bytes);

/// `bytes` with every byte that is not part of valid UTF-8 written as \xNN: a name to show.
[[nodiscard]] std::string shown_bytes(std::string_view bytes);

/// A name the page can read for the entry `bytes` of one folder: the name itself when it is UTF-8,
/// else its Windows-1252 reading, numbered ("café (2).md") until it is none of `taken`, and at most
/// 255 bytes. The name given is added to `taken`; put the folder's UTF-8 names in first, so that a
/// name read anew never takes the name of one that was readable.
[[nodiscard]] std::string readable_name(std::string_view bytes, std::set<std::string>& taken);

}  // namespace qm
