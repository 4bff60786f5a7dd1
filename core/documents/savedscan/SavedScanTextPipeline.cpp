#include "core/documents/savedscan/SavedScanTextPipeline.h"

#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/documents/savedscan/SavedScanDocumentWriter.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/BoundedChannel.h"

namespace quorrel {
namespace {

// A piece's size: large beside the cost of passing it on, small enough that the readers find it
// still in the processor's caches.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
// Room for the node that ends a piece, so that a buffer rarely grows past its first size.
constexpr std::size_t kPieceRoomBytes = kPieceBytes + (std::size_t{16} << 10);
// Pieces waiting for each reader: the writer waits for the slower one beyond that.
constexpr std::size_t kQueuedPieces = 4;

// The buffers that pieces are written into, given back when both readers are done with a piece,
// so that the text's memory is a dozen buffers used over and over. Shared with the pieces, which
// may be let go on any thread.
class PieceBuffers {
 public:
  std::string take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) {
      std::string buffer;
      buffer.reserve(kPieceRoomBytes);
      return buffer;
    }
    std::string buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }

  void giveBack(std::string buffer) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> free_;
};

using Piece = std::shared_ptr<const std::string>;
using PieceChannel = BoundedChannel<Piece>;

// Passes each piece of the text to both readers, until the text is longer than `limit`; ends
// both channels when dropped, so that no reader waits for ever, whatever ended the writing.
class PipeSink final : public SavedScanTextSink {
 public:
  PipeSink(std::shared_ptr<PieceBuffers> buffers, std::shared_ptr<PieceChannel> toCheck,
           std::shared_ptr<PieceChannel> toFile, std::int64_t limit)
      : buffers_(std::move(buffers)), toCheck_(std::move(toCheck)), toFile_(std::move(toFile)), limit_(limit) {}
  PipeSink(const PipeSink&) = delete;
  PipeSink& operator=(const PipeSink&) = delete;
  ~PipeSink() override {
    toCheck_->finish();
    toFile_->finish();
  }

  std::string room() override { return buffers_->take(); }

  void take(std::string piece) override {
    length_ += static_cast<std::int64_t>(piece.size());
    if (length_ > limit_) {  // refused whatever follows: the readers need not go on
      toCheck_->cancel();
      toFile_->cancel();
    }
    Piece shared(new std::string(std::move(piece)), [buffers = buffers_](std::string* done) {
      buffers->giveBack(std::move(*done));
      delete done;
    });
    toCheck_->send(shared);  // a refused send drops the piece: its reader has ended
    toFile_->send(std::move(shared));
  }

  std::int64_t length() const noexcept { return length_; }

 private:
  std::shared_ptr<PieceBuffers> buffers_;
  std::shared_ptr<PieceChannel> toCheck_;
  std::shared_ptr<PieceChannel> toFile_;
  std::int64_t limit_;
  std::int64_t length_ = 0;
};

// The pieces as a reader takes them, each let go when the next is asked for.
class ReceivedPieces final : public JsonTextPieces {
 public:
  explicit ReceivedPieces(PieceChannel& channel) : channel_(channel) {}

  std::string_view next() override {
    current_.reset();
    std::optional<Piece> piece = channel_.receive();
    if (!piece) {
      return {};
    }
    current_ = std::move(*piece);
    return *current_;
  }

 private:
  PieceChannel& channel_;
  Piece current_;
};

JsonResult<SavedScanReadBack> readPiecesBack(PieceChannel& channel, const SavedScanImportPolicy& policy) {
  ReceivedPieces pieces(channel);
  auto checked = checkSavedScanDocumentJson(pieces, policy);
  channel.cancel();  // a reading that stopped early takes no more
  return checked;
}

std::expected<StagedFileReplacement, FileError> writePiecesToFile(PieceChannel& channel, const std::string& path) {
  auto staged = StagedFileReplacement::create(path);
  while (staged) {
    std::optional<Piece> piece = channel.receive();
    if (!piece) {
      if (auto flushed = staged->flush(); !flushed) {
        staged = std::unexpected(flushed.error());
      }
      break;
    }
    if (auto written = staged->append(**piece); !written) {
      staged = std::unexpected(written.error());
    }
  }
  channel.cancel();  // a failed file takes no more
  return staged;
}

}  // namespace

std::optional<SavedScanPipedText> pipeSavedScanText(const SavedScanDocument& document, const std::string& path,
                                                    const SavedScanImportPolicy& policy) {
  BlockingWorkExecutor& executor = BlockingWorkExecutor::shared();
  std::optional<BlockingWorkExecutor::Permit> permit = executor.tryAcquire();
  if (!permit) {
    return std::nullopt;
  }
  auto toCheck = std::make_shared<PieceChannel>(kQueuedPieces);
  auto toFile = std::make_shared<PieceChannel>(kQueuedPieces);
  // Each reader owns its channel and promise: nothing it uses goes away before it ends.
  std::promise<JsonResult<SavedScanReadBack>> checked;
  std::future<JsonResult<SavedScanReadBack>> readBackResult = checked.get_future();
  executor.postWaitingWork([toCheck, policy, promise = std::move(checked)]() mutable {
    promise.set_value(readPiecesBack(*toCheck, policy));
  });
  std::promise<std::expected<StagedFileReplacement, FileError>> written;
  std::future<std::expected<StagedFileReplacement, FileError>> stagedResult = written.get_future();
  executor.post(std::move(*permit), [toFile, path, promise = std::move(written)](BlockingWorkExecutor::Permit) mutable {
    promise.set_value(writePiecesToFile(*toFile, path));
  });
  std::int64_t length = 0;
  {
    PipeSink sink(std::make_shared<PieceBuffers>(), toCheck, toFile, policy.maximumBytes);
    writeSavedScanDocumentJson(document, sink, kPieceBytes);
    length = sink.length();
  }  // the readers hear the end
  return SavedScanPipedText{length, readBackResult.get(), stagedResult.get()};
}

}  // namespace quorrel
