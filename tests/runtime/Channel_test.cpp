// The channel's end-of-input handling called directly; the conversations over real pipes are in
// Channel_test.py. The channel's greeting goes to this test program's standard output.
#include "runtime/Channel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QJsonObject kClosedReply{{"type", "reply"}, {"id", 1}, {"ok", false}, {"text", "Kestrane closed the connection"}};

struct Answers {
    std::vector<QJsonObject> got;
    orvik::Channel::Handler handler()
    {
        return [this](const QJsonObject& message) { got.push_back(message); };
    }
};

TEST(Channel, ASecondEndOfInputDoesNothing)
{
    orvik::Channel channel("Tintrel", "0.6 alpha");
    Answers answers;
    int closedCalls = 0;
    channel.onClosed = [&] { ++closedCalls; };
    channel.request("still", {}, answers.handler());
    channel.handleEof();
    channel.handleEof();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_EQ(answers.got[0], kClosedReply);
    EXPECT_EQ(closedCalls, 1);
}

// A channel whose host has gone; the answers after the end are queued through its reader's shared state,
// which exists only with an open standard input.
class ChannelAfterTheEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        channel = std::make_unique<orvik::Channel>("Tintrel", "0.6 alpha");
        if (!channel->connected)
            GTEST_SKIP() << "needs an open standard input";
        channel->handleEof();
    }
    std::unique_ptr<orvik::Channel> channel;
    Answers answers;
};

TEST_F(ChannelAfterTheEnd, ARequestIsAnsweredOnTheNextTurn)
{
    EXPECT_EQ(channel->request("still", {}, answers.handler()), 1);
    EXPECT_TRUE(answers.got.empty()) << "not from inside the call";
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_EQ(answers.got[0], kClosedReply);
}

TEST_F(ChannelAfterTheEnd, AnAnswerStillQueuedWhenTheChannelGoesCallsNothing)
{
    channel->apply({}, answers.handler());
    channel.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.got.empty());
}

} // namespace
