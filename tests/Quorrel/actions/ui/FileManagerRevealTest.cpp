/*
 * Pins how a path becomes a file URL, with spaces, # and non-UTF-8 bytes percent-encoded.
 */
#include <gtest/gtest.h>

#include "Quorrel/actions/ui/FileManagerReveal.h"

namespace quorrel {
namespace {

TEST(FileManagerURLTest, KeepsTheExactBytesOfTheName) {
  EXPECT_EQ(fileManagerURL("/home/me/a b#1.txt").toString(QUrl::FullyEncoded), "file:///home/me/a%20b%231.txt");
  // The byte 0xFF never occurs in UTF-8, so it must arrive as %FF.
  const QUrl odd = fileManagerURL("/home/me/bad\xFFname");
  EXPECT_EQ(odd.toString(QUrl::FullyEncoded), "file:///home/me/bad%FFname");
  EXPECT_EQ(odd.toEncoded(QUrl::FullyEncoded), QByteArray("file:///home/me/bad%FFname"));
}

}  // namespace
}  // namespace quorrel
