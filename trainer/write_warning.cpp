/*
 * Turns the status in WriteFailure into a one-line warning, drawn only when nonzero.
 */
#include "trainer/write_warning.h"

#include "shell/prompts.h"
#include "table/word_table.h"

std::string WriteWarningText() {
  return "ATENTU: skribo al la datenaro malsukcesis: " + DescribeTableStatus(WriteFailure);
}

void ShowWriteWarning() {
  if (WriteFailure != 0) ShowWarningRow(WriteWarningText());
}
