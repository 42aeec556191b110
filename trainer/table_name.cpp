/*
 * Delegates both directions of the name conversion to the shared text routines.
 */
#include "trainer/table_name.h"

#include "text/text_conversion.h"

std::string FileNameOfTyped(const std::string& typed) { return FromProgramText(typed); }

std::string ScreenTextOf(std::string_view argument) { return ProgramTextShown(argument); }
