/*
 * Checks safeFileName: characters a file name may not hold, control characters and leading dots
 * become underscores, while other text, non-ASCII letters, trailing dots and the empty string pass
 * through.
 */
#include "app/SafeName.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeName, ReplacesWhatAFileNameMayNotHoldAndLeadingDots)
{
    struct Case {
        QString in, out;
    } const cases[] = {
        {"CamMain", "CamMain"},
        {"../x", "___x"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {QString("tab\there") + QChar(0x7f) + QChar(0x85), "tab_here__"},
        {"...a.b.", "___a.b."},
        {"Kamera Süd", "Kamera Süd"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.in), c.out) << c.in.toStdString();
}

} // namespace
