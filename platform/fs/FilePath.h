#pragma once

#include <string.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// Path arithmetic on byte strings. Nothing here touches the disk or re-encodes a name.

// The lexical standard form: repeated "/" collapsed, "." components dropped, ".." resolved against
// the component before it (".." above "/" stays at "/"; leading ".." of a relative path stay), and
// no trailing "/" except for "/" itself. A relative path stays relative; one that cancels out
// entirely becomes ".". The empty path stays empty.
std::string standardizePath(std::string_view path);

// `path` itself when it is absolute, else the current directory joined with it (left relative
// when the current directory cannot be read). Not standardised.
std::string absolutePath(std::string_view path);

// `base` and `component` joined by exactly one "/" (slashes at the join are merged). An empty
// component gives `base`; an empty base gives `component`.
std::string appendPathComponent(std::string_view base, std::string_view component);

// The names of a path: split on "/", empty pieces dropped ("//a//b/" gives "a", "b"). The leading
// "/" of an absolute path yields no component of its own; test the first byte where it matters.
std::vector<std::string> pathComponents(std::string_view path);

// Where the last "/" of `path` is, or npos. Searched by the C library, many bytes at a time: the
// scan splits the path of every item it adds.
inline std::size_t lastSlashIn(std::string_view path) noexcept {
  const void* slash = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
  return slash ? static_cast<std::size_t>(static_cast<const char*>(slash) - path.data()) : std::string_view::npos;
}

// The last name of a path, ignoring trailing "/" ("/a/b/" gives "b"); "/" for "/" and "" for "".
// A view into `path`.
std::string_view lastPathComponent(std::string_view path);

// The path without its last name and the "/" before it: "/a/b" gives "/a", "/a" gives "/", "a"
// gives "" and "/" stays "/". A view into `path`.
std::string_view deletingLastPathComponent(std::string_view path);

// `path` without trailing "/" while it is longer than one character: "/" stays, "//" becomes "/".
// A view into `path`.
std::string_view trimmingTrailingSlashes(std::string_view path);

// True when `path` is `ancestor` or lies below it: equal, or beginning with `ancestor` + "/".
// Every absolute path lies below "/". A purely textual test: standardise both first.
bool isPathInside(std::string_view path, std::string_view ancestor);

// The user's home directory: $HOME when set and not empty, else the password database's entry for
// this user; empty when neither is known.
std::string homeDirectory();

// This user's home directory from the password database alone (getpwuid_r for getuid), ignoring
// $HOME, standardised; nothing when there is no record or it names no home.
std::optional<std::string> currentUserHomeDirectoryPath();

// True when `name` can name an item inside a folder: not empty, not "." or "..", and holding no
// "/" or NUL, so a path joined from such names has exactly one meaning.
bool isSinglePathComponent(std::string_view name);

// True when the text holds a NUL byte, which no system call can take: it would silently name a
// shorter path.
bool hasEmbeddedNul(std::string_view path);

}  // namespace quorrel
