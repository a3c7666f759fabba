/*
 * Checks platform::expandEnvironment on %NAME% references: set variables, even empty ones, are
 * replaced, while unset names, lone or doubled percent signs and names in another case stay as
 * written.
 */
#include "platform/EnvExpand.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvExpand, ReplacesSetVariablesOnly)
{
    qputenv("TINTREL_EXPAND_A", "/opt/a");
    // Set but empty, unlike the unset name below, so its reference disappears instead of staying.
    qputenv("TINTREL_EXPAND_EMPTY", "");
    qunsetenv("TINTREL_EXPAND_UNSET");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"", ""},
        {"no reference", "no reference"},
        {"%TINTREL_EXPAND_A%/bin/k", "/opt/a/bin/k"},
        {"%TINTREL_EXPAND_A%%TINTREL_EXPAND_A%", "/opt/a/opt/a"},
        {"x%TINTREL_EXPAND_EMPTY%y", "xy"},
        {"%TINTREL_EXPAND_UNSET%/k", "%TINTREL_EXPAND_UNSET%/k"},
        {"50%", "50%"},
        {"%%", "%%"},
        {"50% of %TINTREL_EXPAND_A%", "50% of /opt/a"},
        {"%tintrel_expand_a%", "%tintrel_expand_a%"}, // names are case-sensitive here
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::expandEnvironment(c.text), QString(c.expanded)) << c.text;
}

} // namespace
