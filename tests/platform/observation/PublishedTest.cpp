/*
 * Checks the order of announcements around an assignment and the lifetime of subscriptions.
 * Assigning to a field first notifies the shared change object, then stores the value, then calls
 * the field's own subscribers. Both kinds of subscription end with their token.
 */
#include "platform/observation/Published.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {
namespace {

TEST(PublishedTest, AnnouncesBeforeStoringAndHandsSubscribersTheStoredValue) {
  ObjectWillChange willChange;
  Published<std::string> field(willChange, "old");
  std::vector<std::string> seen;
  // Reading the field inside the handler shows the timing: the old value is still there.
  ObservationToken announced = willChange.subscribe([&] { seen.push_back("will change from " + field.get()); });
  ObservationToken changed = field.subscribe([&](const std::string& value) {
    seen.push_back("changed to " + value + ", reads " + field.get());
  });

  field = "new";
  field = "new";  // an equal value is announced too

  EXPECT_EQ(seen, (std::vector<std::string>{"will change from old", "changed to new, reads new",
                                            "will change from new", "changed to new, reads new"}));
}

TEST(PublishedTest, DroppingTheTokenEndsTheSubscriptionEvenFromInsideAHandler) {
  ObjectWillChange willChange;
  Published<int> field(willChange, 0);
  int first = 0;
  int second = 0;
  // Optional, because the first handler must capture the second token before that subscription is
  // made.
  std::optional<ObservationToken> secondToken;
  ObservationToken firstToken = field.subscribe([&](const int&) {
    ++first;
    secondToken.reset();  // the later subscriber is not called in this round
  });
  secondToken.emplace(field.subscribe([&](const int&) { ++second; }));

  // The first handler runs and removes the second subscriber before its turn. The next assignment
  // then reaches neither, so the counts stay at 1 and 0.
  field = 1;
  firstToken.reset();
  field = 2;

  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(PublishedTest, ATokenMayOutliveTheFieldItObserved) {
  ObservationToken token;
  {
    ObjectWillChange willChange;
    auto field = std::make_unique<Published<int>>(willChange, 0);
    token = field->subscribe([](const int&) {});
    EXPECT_EQ(willChange.subscriberCount(), 0u);
  }
  token.reset();  // must not touch the freed field
  SUCCEED();
}

}  // namespace
}  // namespace quorrel
