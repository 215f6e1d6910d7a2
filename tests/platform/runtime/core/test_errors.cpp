// Run-time errors and the step runner.
#include "rt/errors.h"
#include <QStringList>
#include <QList>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace rt;

TEST(RuntimeErrors, NumbersCarryTheirDescriptions)
{
    for (int32_t n : {6, 53, 75, 91, 94, 429, 430, 3021}) {
        RuntimeError e(n);
        EXPECT_EQ(e.number(), n);
        EXPECT_FALSE(e.description().isEmpty()) << n;
    }
    EXPECT_EQ(RuntimeError(-2147217843, "Not a valid password.").description(), "Not a valid password.");
}

TEST(RuntimeErrors, ResumeNextSkipsOnlyTheFailingStep)
{
    Err().Clear();
    QStringList ran;
    ResumeNext({[&] { ran << "a"; },
                [&] {
                    Raise(errInvalidUseOfNull);
                    ran << "never";
                },
                [&] {
                    ran << "c";
                    throw std::runtime_error("plain");
                },
                [&] { ran << "d"; }});
    EXPECT_EQ(ran, QStringList({"a", "c", "d"}));
    EXPECT_EQ(Err().Number, 5);  // the last failure is the one left
    EXPECT_EQ(Err().Description, "plain");
}

TEST(RuntimeErrors, RunStepsLetsTheHandlerSkipOrLeave)
{
    QStringList ran;
    QList<int32_t> seen;
    auto handler = [&](const RuntimeError& e) {
        seen << e.number();
        return e.number() == errInvalidUseOfNull ? Resume::Next : Resume::Exit;
    };
    bool finished = RunSteps({[&] { ran << "1"; }, [&] { Raise(errInvalidUseOfNull); }, [&] { ran << "3"; },
                              [&] { Raise(errOverflow); }, [&] { ran << "never"; }},
                             handler);
    EXPECT_FALSE(finished);
    EXPECT_EQ(ran, QStringList({"1", "3"}));
    EXPECT_EQ(seen, QList<int32_t>({94, 6}));
    EXPECT_TRUE(RunSteps({[&] { ran << "x"; }}, handler));
}
