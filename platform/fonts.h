// The typefaces the forms were laid out with, in one place: Tahoma and MS Sans Serif from the
// metric-compatible Wine fonts, Arial as Liberation Sans, and substitutes for the rest, so that
// text measured in twips fits where the layouts expect it.
#pragma once
#include <QFont>
#include <QMargins>
#include <QStringList>

// Registers the fonts and substitutions once per process; returns the families registered
// from files (empty when none of the font files is installed).
QStringList RegisterProgramFonts();

// Tahoma at the dialogs' 8.25 pt.
QFont DialogFont();

// How far the marks of accented letters reach beyond the font's own line: above its ascent (the
// dots of "Ö", the ring of "Å") and below its descent (the cedilla of "Ç"), in pixels. Wine's
// Tahoma draws them outside its ascent, so a box one line of the font high cuts them off; a text
// box or row that adds these margins shows every letter whole.
QMargins TextOverhang(const QFont &font);
