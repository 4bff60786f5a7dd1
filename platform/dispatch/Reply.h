#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/dispatch/Executor.h"

namespace quorrel {

// The answer of an operation that returns at once: called once, with the result (nothing for
// Reply<void>), on the executor its caller chose.
template <class T>
struct ReplySignature {
  using type = std::move_only_function<void(T)>;
};
template <>
struct ReplySignature<void> {
  using type = std::move_only_function<void()>;
};
template <class T>
using Reply = typename ReplySignature<T>::type;

// `reply` wrapped so that calling it, on any thread, posts the call to `executor`, which must
// outlive that call. An empty reply stays empty: its answer is dropped.
template <class T>
Reply<T> postedTo(Executor& executor, Reply<T> reply) {
  if (!reply) {
    return [](auto&&...) {};
  }
  if constexpr (std::is_void_v<T>) {
    return [&executor, reply = std::move(reply)]() mutable { executor.post(std::move(reply)); };
  } else {
    return [&executor, reply = std::move(reply)](T value) mutable {
      executor.post([reply = std::move(reply), value = std::move(value)]() mutable { reply(std::move(value)); });
    };
  }
}

}  // namespace quorrel
