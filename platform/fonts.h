// The typefaces the forms were laid out with, in one place: Tahoma and MS Sans Serif from the
// metric-compatible Wine fonts, Arial as Liberation Sans, and substitutes for the rest, so that
// text measured in twips fits where the layouts expect it.
#pragma once
#include <QFont>
#include <QStringList>

// Registers the fonts and substitutions once per process; returns the families registered
// from files (empty when none of the font files is installed).
QStringList RegisterProgramFonts();

// Tahoma at the dialogs' 8.25 pt.
QFont DialogFont();
