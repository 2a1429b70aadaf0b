/*
 * Builds the two dialogs a conversion ends with, each with a single OK button: a note icon with
 * the output path and extra lines for success, a stop icon with the given explanation for failure.
 */
#include "convert/job/VerdictDialogs.h"

#include "convert/fonts/MissingFonts.h"
#include "convert/job/ConversionTexts.h"
#include "platform/text/EndOfLine.h"

using namespace ConversionTexts;

MessageDialog SuccessDialog(const QString &outputPath, PdfKind kind,
                            const QByteArrayList &substitutedFonts, const QStringList &notes)
{
    QString explanation = kSuccessExplanationHead + EndOfLine + outputPath;
    // Each extra fact gets its own line under the output path, in a fixed order: the PDF's kind
    // only when it is not standard, then the substituted fonts, then each note in the order given.
    if (kind != PdfKind::Standard)
        explanation += EndOfLine + kPdfKindLine.arg(PdfKindName(kind));
    if (!substitutedFonts.isEmpty())
        explanation += EndOfLine + kSubstitutedFontsLine.arg(JoinedFontNames(substitutedFonts));
    for (const QString &note : notes)
        explanation += EndOfLine + kNoteLine.arg(note);
    MessageDialog dialog;
    dialog.iconType = MessageDialog::Icon::Note;
    dialog.message = kSuccessMessage;
    dialog.explanation = explanation;
    dialog.actionButton.caption = kOk;
    return dialog;
}

MessageDialog FailureDialog(const QString &explanation, bool withOutput)
{
    MessageDialog dialog;
    dialog.iconType = MessageDialog::Icon::Stop;
    dialog.message = kFailureMessage;
    dialog.explanation =
        withOutput ? kFailureExplanationHead + EndOfLine + explanation : explanation;
    dialog.actionButton.caption = kOk;
    return dialog;
}
