// The soft assert: a false condition is logged with its place and the action
// runs; a true one does neither.

#include "platform/os/soft_assert.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Qt takes the message handler as a plain function pointer, which cannot carry state, so capture
// leaves its results in these globals.
QStringList captured;
QtMsgType capturedType = QtDebugMsg;

void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    capturedType = type;
    captured << message;
}

int halfOfEven(int value)
{
    // The action is a statement run inside this function, so a false condition makes halfOfEven
    // itself return -1.
    TAMRO_ASSERT(value % 2 == 0, return -1);
    return value / 2;
}

class SoftAssertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared by the whole file, and messages left in it would upset the counts.
        captured.clear();
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    QtMessageHandler previous = nullptr;
};

TEST_F(SoftAssertTest, FalseConditionLogsItsPlaceAndRunsTheAction)
{
    EXPECT_EQ(halfOfEven(7), -1);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(capturedType, QtCriticalMsg);
    EXPECT_TRUE(captured.first().contains(QStringLiteral("\"value % 2 == 0\""))) << captured.first().toStdString();
    EXPECT_TRUE(captured.first().contains(QStringLiteral("soft_assert_tests.cpp:"))) << captured.first().toStdString();

    EXPECT_EQ(halfOfEven(8), 4);
    // Still 1: the true condition for 8 added no message.
    EXPECT_EQ(captured.size(), 1);
}

} // namespace
