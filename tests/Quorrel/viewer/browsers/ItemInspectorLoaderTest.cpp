/*
 * Drives the loader through a fake fetcher that stores each reply callback, and checks which
 * answers may change the loader's state. A load issues a request and shows loading; the test later
 * calls the stored reply, and the loader becomes ready, waits for a published generation, or
 * ignores the answer. An answer counts if its request is still current and its version fits the
 * selection. Since nothing is answered by itself, a second load, a cancel, a clear or the loader's
 * destruction can be placed between request and answer.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/browsers/ItemInspectorLoader.h"

namespace quorrel {
namespace {

using Loader = ItemInspectorLoader;

// A volume that answers only when the test says so.
struct InspectorFakeVolume {
  struct Request {
    std::string path;
    std::uint64_t version;
    Loader::LookupReply reply;
  };
  // Entries stay here after being answered, so an index is the order of issue and a request can be
  // answered late or twice.
  std::vector<Request> requests;

  // The lambda captures this, so the volume must outlive any use of the fetcher.
  Loader::MetadataFetcher fetcher() {
    return [this](std::string path, std::uint64_t version, Loader::LookupReply reply) {
      requests.push_back({std::move(path), version, std::move(reply)});
    };
  }
  // Runs the reply synchronously, so the state can be checked on the next line. An empty version
  // means no lookup was found, and at() throws if the expected request was never issued.
  void answer(std::size_t index, std::optional<std::uint64_t> version) {
    requests.at(index).reply(version ? std::optional(FilesystemMetadataLookup{*version, nullptr, {}}) : std::nullopt);
  }
};

ItemInspectorSelection inspectorSelection(const IndexNode& node, std::uint64_t version = 3) {
  return {"/r/a", "/r", version, node, {}, false, true, std::nullopt};
}

class ItemInspectorLoaderFixture : public ::testing::Test {
 protected:
  // Must be declared before loader_, whose initializer calls fetcher() on it.
  InspectorFakeVolume volume_;
  Loader loader_{volume_.fetcher()};
  IndexNode node_{"a", 10, Timestamp{}, NodeKind::file, std::nullopt};
};

TEST_F(ItemInspectorLoaderFixture, AnUnforcedEqualSelectionIsSkippedEvenWhileLoading) {
  loader_.load(inspectorSelection(node_), false);
  loader_.load(inspectorSelection(node_), false);
  EXPECT_EQ(volume_.requests.size(), 1u);
  EXPECT_EQ(loader_.requestID(), 1u);
  EXPECT_TRUE(std::holds_alternative<Loader::Loading>(*loader_.state));
  volume_.answer(0, 3);
  ASSERT_TRUE(std::holds_alternative<Loader::Ready>(*loader_.state));
  EXPECT_EQ(std::get<Loader::Ready>(*loader_.state).presentation.title, "a");
  loader_.load(inspectorSelection(node_), false);
  EXPECT_EQ(volume_.requests.size(), 1u);
}

TEST_F(ItemInspectorLoaderFixture, AForcedLoadStartsAnewAndTheFirstAnswerIsIgnored) {
  loader_.load(inspectorSelection(node_), false);
  loader_.load(inspectorSelection(node_), true);
  ASSERT_EQ(volume_.requests.size(), 2u);
  EXPECT_EQ(loader_.requestID(), 2u);
  // Selection and version are the same in both requests, so only the request itself can mark this
  // answer as outdated.
  volume_.answer(0, 3);
  EXPECT_TRUE(std::holds_alternative<Loader::Loading>(*loader_.state));
  volume_.answer(1, 3);
  EXPECT_TRUE(std::holds_alternative<Loader::Ready>(*loader_.state));
}

TEST_F(ItemInspectorLoaderFixture, ANewVersionOrARebuiltNodeIsANewSelection) {
  loader_.load(inspectorSelection(node_, 3), false);
  loader_.load(inspectorSelection(node_, 4), false);
  // Holds the same values as node_ but its own storage, and storage identity is what makes it a
  // new selection.
  const IndexNode rebuilt{"a", 10, Timestamp{}, NodeKind::file, std::nullopt};
  loader_.load(inspectorSelection(rebuilt, 4), false);
  EXPECT_EQ(volume_.requests.size(), 3u);
  EXPECT_EQ(loader_.currentToken()->nodeStorageIdentity, &rebuilt.storage());
}

TEST_F(ItemInspectorLoaderFixture, NoAnswerWaitsAndTheSameSelectionIsRetried) {
  loader_.load(inspectorSelection(node_), false);
  volume_.answer(0, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Loader::WaitingForPublishedGeneration>(*loader_.state));
  // Unlike loading and ready, the waiting state does not skip an equal, unforced load.
  loader_.load(inspectorSelection(node_), false);
  ASSERT_EQ(volume_.requests.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Loader::Loading>(*loader_.state));
}

TEST_F(ItemInspectorLoaderFixture, AnswersThatAreNoLongerCurrentChangeNothing) {
  // Another version's lookup, even for the current request.
  loader_.load(inspectorSelection(node_), false);
  volume_.answer(0, 4);
  EXPECT_TRUE(std::holds_alternative<Loader::Loading>(*loader_.state));

  // After cancel(): the state stays loading until the next forced load.
  loader_.cancel();
  // The version now fits the selection, so it cannot be the ground for dropping this answer.
  volume_.answer(0, 3);
  EXPECT_TRUE(std::holds_alternative<Loader::Loading>(*loader_.state));

  // Cleared mid-request: stays cleared; so does a selection marked unavailable.
  loader_.load(inspectorSelection(node_), true);
  loader_.clearSelection();
  volume_.answer(1, 3);
  EXPECT_TRUE(std::holds_alternative<Loader::NoSelection>(*loader_.state));
  // Clearing also forgets the selection: this unforced load has to issue request 2, or the answer
  // below would throw.
  loader_.load(inspectorSelection(node_), false);
  loader_.markSelectionUnavailable();
  volume_.answer(2, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Loader::SelectionUnavailable>(*loader_.state));
}

TEST(ItemInspectorLoader, AnAnswerAfterTheLoaderWentFindsNothing) {
  InspectorFakeVolume volume;
  const IndexNode node{"a", 10, Timestamp{}, NodeKind::file, std::nullopt};
  {
    // The inner scope ends the loader while the volume still holds its reply. No state is left to
    // inspect, so the test passes by getting through the late call.
    Loader loader(volume.fetcher());
    loader.load(inspectorSelection(node), false);
  }
  volume.answer(0, 3);  // must not touch the destroyed loader
  SUCCEED();
}

}  // namespace
}  // namespace quorrel
