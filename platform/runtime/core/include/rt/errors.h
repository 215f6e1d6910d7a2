#pragma once
// Run-time errors: a failure carries a number and a description, as the forms run time reports them.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace rt {

// Error numbers of the forms run time that the program tests for.
enum ErrorNumber : int32_t {
    errOverflow = 6,
    errTypeMismatch = 13,
    errFileNotFound = 53,
    errPathFileAccess = 75,
    errObjectNotSet = 91,
    errInvalidUseOfNull = 94,
    errCannotCreateObject = 429,
    errInterfaceNotSupported = 430,
    errNoCurrentRecord = 3021,
};

// The plain-English description of a run-time error number ("" when it has none of its own).
QString DescriptionOf(int32_t number);

class RuntimeError : public std::exception {
public:
    RuntimeError(int32_t number, QString description = {});
    int32_t number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t number_;
    QString description_;
    std::string what_;
};

// Raise error `number`, with its own description when none is given.
[[noreturn]] void Raise(int32_t number, const QString& description = {});

// The current error information (the `Err` object): set by the step runners when a step fails,
// cleared by Clear().
struct ErrInfo {
    int32_t Number = 0;
    QString Description;
    void Clear()
    {
        Number = 0;
        Description.clear();
    }
    void Set(const RuntimeError& e)
    {
        Number = e.number();
        Description = e.description();
    }
};
ErrInfo& Err();

using Step = std::function<void()>;

// "On Error Resume Next": runs every step; a step that fails is skipped (its error is left in Err())
// and the next one runs. Anything that is not a RuntimeError is turned into one first.
void ResumeNext(std::initializer_list<Step> steps);
void ResumeNext(const Step& step);

// "On Error GoTo handler": runs the steps in order; when one fails the error goes into Err() and
// `handler` decides: Resume::Next skips the failing step and goes on, Resume::Exit leaves.
// Returns true when every step ran to the end.
enum class Resume { Next, Exit };
using Handler = std::function<Resume(const RuntimeError&)>;
bool RunSteps(std::initializer_list<Step> steps, const Handler& handler);

// Runs `step` and turns any failure into a RuntimeError (std::exception -> 5, "Invalid procedure call").
void Guard(const Step& step);

}  // namespace rt
