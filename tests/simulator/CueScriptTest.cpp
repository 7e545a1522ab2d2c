/*
 * Checks how cue scripts are parsed, one line at a time. A table pairs each input with the outcome
 * expected of parseLine: a cue with its kind and length, a blank, or an error with its exact text.
 * A second test hands a refused line's result to lineError, which puts the line number in front
 * and a reminder of the accepted form behind.
 */
#include "CueScript.h"

#include <gtest/gtest.h>

TEST(CueScript, LinesAreCuesBlanksOrErrors) {
    using K = Cue::Kind;
    using R = CueLine::Result;
    // Seconds are plain decimals with digits on both sides of a point, so 0.4 passes while .4, 4.
    // and 1e3 do not. The upper bound is inclusive: 86400 is a cue, 86400.5 an error.
    const struct {
        const char* line;
        R result;
        K kind;
        double seconds;
        const char* error;
    } cases[] = {
        {"hum 0.4", R::cue, K::hum, 0.4, ""},
        {"quiet 2", R::cue, K::quiet, 2.0, ""},
        {"noise 5", R::cue, K::noise, 5.0, ""},
        {"  hum\t1.25  ", R::cue, K::hum, 1.25, ""},
        {"hum 0.4\r", R::cue, K::hum, 0.4, ""},
        {"hum 3 # a long one", R::cue, K::hum, 3.0, ""},
        {"noise 86400", R::cue, K::noise, 86400.0, ""},
        {"", R::blank, K::quiet, 0, ""},
        {"   \t", R::blank, K::quiet, 0, ""},
        {"# a comment", R::blank, K::quiet, 0, ""},
        {"   # indented", R::blank, K::quiet, 0, ""},
        {"hum", R::bad, K::quiet, 0, "\"hum\" needs its seconds"},
        {"hum x", R::bad, K::quiet, 0, "\"x\" is not a number of seconds"},
        {"hum 0,4", R::bad, K::quiet, 0, "\"0,4\" is not a number of seconds"},
        {"hum .4", R::bad, K::quiet, 0, "\".4\" is not a number of seconds"},
        {"hum 4.", R::bad, K::quiet, 0, "\"4.\" is not a number of seconds"},
        {"hum 1e3", R::bad, K::quiet, 0, "\"1e3\" is not a number of seconds"},
        {"hum -1", R::bad, K::quiet, 0, "\"-1\" is not a number of seconds"},
        {"hum inf", R::bad, K::quiet, 0, "\"inf\" is not a number of seconds"},
        {"hum 0.4 2", R::bad, K::quiet, 0, "\"0.4 2\" is not a number of seconds"},
        {"hum 0", R::bad, K::quiet, 0, "the seconds must be more than 0 and at most 86400, not 0"},
        {"quiet 86400.5", R::bad, K::quiet, 0, "the seconds must be more than 0 and at most 86400, not 86400.5"},
        {"Hum 1", R::bad, K::quiet, 0, "\"Hum\" is not a cue"},
        {"sing 1", R::bad, K::quiet, 0, "\"sing\" is not a cue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CueLine line = CueScript::parseLine(c.line);
        ASSERT_EQ(line.result, c.result);
        EXPECT_EQ(line.error, c.error);
        // Rows that are not cues carry quiet and 0 only to fill the columns, so kind and seconds
        // are compared for cues alone.
        if (c.result == R::cue) {
            EXPECT_EQ(line.cue.kind, c.kind);
            EXPECT_DOUBLE_EQ(line.cue.seconds, c.seconds);
        }
    }
}

TEST(CueScript, AnErrorNamesTheLineAndWhatIsTaken) {
    EXPECT_EQ(CueScript::lineError(7, CueScript::parseLine("sing 1")),
              "script line 7: \"sing\" is not a cue (taken: hum, quiet or noise and seconds, e.g. hum 0.4)");
}
