/*
 * Sends a batch as one blocking libcurl POST and turns the outcome into a receipt or an error.
 * send() builds the body and checks the endpoint on the caller's thread; if either fails it calls
 * `done` before returning. Otherwise the executor runs post() and passes its result to `done`
 * there, so a caller must be ready for both ways. Reply headers are gathered during the transfer
 * and searched for a batch identifier only after the status was accepted.
 */
#include "Quorrel/analytics/AnalyticsIngestTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

constexpr const char* kPrimaryBatchHeader = "x-telemetrydeck-request-id";
constexpr const char* kSecondaryBatchHeader = "x-request-id";

// libcurl's global set-up, once per process before the first request.
void initialiseCurlOnce() {
  // The initialiser of a local static runs once even when several threads get here together; the
  // others wait for it, so no request starts before the set-up has ended.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Folds libcurl's many codes into a few network codes: a connection that breaks off, before or
// during the reply, counts as lost, and a code not listed becomes unknown.
std::int64_t networkCodeOfCurl(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return AnalyticsNetworkCode::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return AnalyticsNetworkCode::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return AnalyticsNetworkCode::cannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return AnalyticsNetworkCode::networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return AnalyticsNetworkCode::secureConnectionFailed;
    default:
      return AnalyticsNetworkCode::unknown;
  }
}

// The reply's headers by lower-case name; a new status line (an interim 100 reply) starts over.
using ReplyHeaders = std::map<std::string, std::string>;

// libcurl calls this for each complete header line, without a terminating zero, so the length must
// come from the arguments. Returning less than that length would abort the transfer, which is why
// skipped lines return it too.
std::size_t collectReplyHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto& headers = *static_cast<ReplyHeaders*>(context);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return size * count;
  }
  const std::size_t colon = line.find(':');
  // The blank line that ends a header block has no colon and is passed over here.
  if (colon == std::string_view::npos) {
    return size * count;
  }
  std::string name(line.substr(0, colon));
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view value = line.substr(colon + 1);
  // Line ends count as space because libcurl delivers them with the line: " abc\r\n" becomes
  // "abc".
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
  // Keeps the first value when a header is repeated; later ones are dropped.
  headers.try_emplace(std::move(name), value);
  return size * count;
}

// Without a write function libcurl would print the reply's body to standard output.
std::size_t discardReplyBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::string lowerCaseRandomUuid() {
  std::string text = Uuid::random().text();
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

AnalyticsIngestTransport::AnalyticsIngestTransport(
    std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError> endpoint, Options options)
    : settings_(std::make_shared<const Settings>(Settings{std::move(endpoint), std::move(options)})) {}

void AnalyticsIngestTransport::send(std::vector<std::string> signals, Completion done) {
  auto body = analyticsBatchBody(signals);
  if (!body) {
    done(std::unexpected(body.error()));
    return;
  }
  if (!settings_->endpoint) {
    done(std::unexpected(settings_->endpoint.error()));
    return;
  }
  // Captures a share of the settings instead of `this`, so the transport may be destroyed while a
  // batch is still waiting or being posted.
  BlockingWorkExecutor::shared().postWaitingWork([settings = settings_, body = std::move(*body),
                                                  done = std::move(done)]() mutable { done(post(*settings, body)); });
}

AnalyticsTransport::Result AnalyticsIngestTransport::post(const Settings& settings, const std::string& body) {
  initialiseCurlOnce();
  const std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
  curl_slist* headerList = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  // Without this libcurl would wait for a "100 Continue" before sending a larger body.
  headerList = curl_slist_append(headerList, "Expect:");
  // libcurl keeps only a pointer to this list, so it has to live until the transfer has ended; the
  // same holds for `body`, which is passed by pointer below.
  const std::unique_ptr<curl_slist, CurlListDeleter> headers(headerList);
  if (!curl || !headers) {
    return std::unexpected(
        AnalyticsTransportError{AnalyticsTransportErrorCode::network, AnalyticsNetworkCode::unknown});
  }
  ReplyHeaders replyHeaders;
  // Limits the whole request, connecting included: 60 seconds become 60000 milliseconds. A value
  // that truncates to 0 means no limit to libcurl.
  const auto timeout = static_cast<long>(settings.options.timeoutSeconds * 1000);
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, settings.endpoint->url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which does not suit a process with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host; the option before it only has the certificate's
  // chain checked.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  // Gives the length outright; otherwise libcurl would measure the body up to its first zero byte.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, collectReplyHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &replyHeaders);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discardReplyBody);
  const CURLcode performed = curl_easy_perform(handle);
  if (performed != CURLE_OK) {
    return std::unexpected(AnalyticsTransportError{AnalyticsTransportErrorCode::network, networkCodeOfCurl(performed)});
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status == 0) {
    return std::unexpected(AnalyticsTransportError{AnalyticsTransportErrorCode::nonHTTPResponse, 0});
  }
  // CURLE_OK only says that the transfer ended well; a refusal by the server shows in the status
  // alone.
  if (auto accepted = analyticsReplyStatus(status); !accepted) {
    return std::unexpected(accepted.error());
  }
  std::optional<std::string> batchID;
  for (const char* name : {kPrimaryBatchHeader, kSecondaryBatchHeader}) {
    // The primary header wins when both are present, since the second is not looked at once
    // `batchID` is set. A header with an empty value still counts as found.
    if (const auto header = replyHeaders.find(name); !batchID && header != replyHeaders.end()) {
      batchID = header->second;
    }
  }
  if (!batchID) {
    batchID = settings.options.fallbackBatchID ? settings.options.fallbackBatchID() : lowerCaseRandomUuid();
  }
  return AnalyticsTransportReceipt{std::move(*batchID), settings.options.now()};
}

}  // namespace quorrel
