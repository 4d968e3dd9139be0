/*
 * Checks that a notification can be fired and queried before anyone subscribes, and then calls its
 * listeners in subscription order until they disconnect or it is destroyed.
 */
#include "model/notification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

TEST(Notification, BehavesAsASignalMadeOnFirstSubscription)
{
    Notification<void(int)> notification;
    notification(1); // nobody listens yet: nothing happens
    EXPECT_TRUE(notification.empty());
    EXPECT_EQ(notification.num_slots(), 0u);

    std::vector<std::string> heard;
    boost::signals2::connection first = notification.connect([&](int n) { heard.push_back("a" + std::to_string(n)); });
    {
        // The scoped connection ends with this block, so the second listener hears 2 but not 3.
        boost::signals2::scoped_connection second =
            notification.connect([&](int n) { heard.push_back("b" + std::to_string(n)); });
        notification(2);
    }
    notification(3);
    first.disconnect();
    notification(4);

    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b2", "a3"}));
    EXPECT_TRUE(notification.empty());
}

TEST(Notification, ConnectionsOutliveTheirNotificationHarmlessly)
{
    boost::signals2::connection connection;
    {
        Notification<void()> notification;
        connection = notification.connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    // Destroying the notification has closed the connection, and disconnecting it once more does
    // nothing.
    EXPECT_FALSE(connection.connected());
    connection.disconnect();
}

} // namespace
} // namespace orv
