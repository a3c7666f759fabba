/*
 * Tests platform::processArguments by starting this test binary again as a child that runs only
 * EchoWhenAsked and prints each argument in brackets, so empty, blank, spaced and non-ASCII
 * arguments compare exactly.
 */
#include "platform/ProcessArgs.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const char kEchoVariable[] = "TINTREL_ECHO_ARGS";

// Run as a child with kEchoVariable set: prints the arguments it reads, one line "arg [...]" each.
TEST(ProcessArgs, EchoWhenAsked)
{
    if (!qEnvironmentVariableIsSet(kEchoVariable))
        GTEST_SKIP();
    for (const QString& arg : platform::processArguments())
        std::printf("arg [%s]\n", arg.toUtf8().constData());
    std::fflush(stdout);
    // The flush comes first, since _Exit ends the child at once without flushing stdio or running
    // exit handlers.
    std::_Exit(0);
}

TEST(ProcessArgs, EmptyAndBlankArgumentsAndOtherScriptsSurvive)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kEchoVariable, "1");
    // The child runs in a UTF-8 locale, matching the fromUtf8 used below to read its output.
    env.insert("LC_ALL", "C.UTF-8");
    child.setProcessEnvironment(env);
    const QString exe = QCoreApplication::applicationFilePath();
    child.start(exe, {"--gtest_filter=ProcessArgs.EchoWhenAsked", "", " ", "a b", "Größe"});
    ASSERT_TRUE(child.waitForFinished());
    QStringList seen;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n'))
        if (line.startsWith("arg "))
            seen << line.mid(4);
    const QStringList expected = {"[" + exe + "]", "[--gtest_filter=ProcessArgs.EchoWhenAsked]", "[]", "[ ]", "[a b]",
                                  "[Größe]"};
    EXPECT_EQ(seen.join('\n').toStdString(), expected.join('\n').toStdString());
}

} // namespace
