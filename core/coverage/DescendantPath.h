#pragma once

#include <string_view>

namespace quorrel {

// Whether one absolute path lies inside another, by text alone: nothing is resolved or normalised,
// and bytes are compared as given ("/a/../b" counts as inside "/a"). Built on isPathInside, the
// one containment test of the path helpers; these add the directory-text rules of the product: a
// directory ending in "/" is a plain prefix, and an empty directory acts as "/".

// True when `path` lies strictly inside `directory`: "/a/b" inside "/a", but not "/ab" nor "/a"
// itself; every absolute path but "/" inside "/"; "/a/" itself inside "/a/", as the prefix decides.
bool isStrictDescendantPath(std::string_view path, std::string_view directory);

// True when the two texts are equal or `path` lies strictly inside `directory`.
bool isSameOrDescendantPath(std::string_view directory, std::string_view path);

}  // namespace quorrel
