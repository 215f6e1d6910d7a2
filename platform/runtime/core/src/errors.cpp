// Run-time errors, the pending error and the step runner.
#include "rt/errors.h"

#include <QHash>

namespace rt {

// Turns failures of any step into one kind of exception, RuntimeError, with a number and a
// description, and decides what follows a failure. Guard does the translating, and ResumeNext and
// RunSteps run their steps through it. Both hand a caught error to the process-wide object behind
// Err(). ResumeNext then carries on, while RunSteps asks a handler whether to go on.
QString DescriptionOf(int32_t number)
{
    static const QHash<int32_t, QString> descriptions = {
        {3, QStringLiteral("Return without GoSub")},
        {5, QStringLiteral("Invalid procedure call or argument")},
        {errOverflow, QStringLiteral("Overflow")},
        {7, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {11, QStringLiteral("Division by zero")},
        {13, QStringLiteral("Type mismatch")},
        {52, QStringLiteral("Bad file name or number")},
        {errFileNotFound, QStringLiteral("File not found")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {61, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {70, QStringLiteral("Permission denied")},
        {errPathFileAccess, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {errObjectNotSet, QStringLiteral("Object variable or With block variable not set")},
        {errInvalidUseOfNull, QStringLiteral("Invalid use of Null")},
        {364, QStringLiteral("Object was unloaded")},
        {errCannotCreateObject, QStringLiteral("ActiveX component can't create object")},
        {errInterfaceNotSupported,
         QStringLiteral("Class does not support Automation or does not support expected interface")},
        {440, QStringLiteral("Automation error")},
        {errNoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record.")},
    };
    // A number missing from the table gives an empty text, not an error.
    return descriptions.value(number);
}

static std::string MakeWhat(int32_t number, const QString& description)
{
    // The number is filled in before the description is appended, so a "%1" inside a description
    // stays as it is.
    return (QStringLiteral("Error %1: ").arg(number) + description).toStdString();
}

// what_ is built from the two other members, so they must be declared before it in the class.
RuntimeError::RuntimeError(int32_t number, QString description)
    : number_(number),
      description_(description.isEmpty() ? DescriptionOf(number) : std::move(description)),
      what_(MakeWhat(number_, description_))
{
}

void Raise(int32_t number, const QString& description)
{
    throw RuntimeError(number, description);
}

ErrInfo& Err()
{
    static ErrInfo err;
    return err;
}

void Guard(const Step& step)
{
    try {
        step();
    } catch (const RuntimeError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception clause, which would otherwise catch it as error 5.
        throw RuntimeError(7);
    } catch (const std::exception& e) {
        throw RuntimeError(5, QString::fromUtf8(e.what()));
    }
}

void ResumeNext(const Step& step)
{
    try {
        Guard(step);
    } catch (const RuntimeError& e) {
        Err().Set(e);
    }
}

void ResumeNext(std::initializer_list<Step> steps)
{
    // Each step is caught on its own, so a failing one never keeps the later ones from running.
    for (const Step& step : steps)
        ResumeNext(step);
}

bool RunSteps(std::initializer_list<Step> steps, const Handler& handler)
{
    for (const Step& step : steps) {
        try {
            Guard(step);
        } catch (const RuntimeError& e) {
            // Set before the handler is called, so that the handler already finds the error in
            // Err().
            Err().Set(e);
            if (handler(e) == Resume::Exit)
                return false;
        }
    }
    // Also reached when steps failed, as long as the handler never answered Exit.
    return true;
}

}  // namespace rt
