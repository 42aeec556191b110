// Placeholders until the maintenance operations are built: each returns at once.
#include "maintenance/maintenance.h"

void ShowLevel(char) {}
void MoveLevel(char) {}
void PromoteNewWords(char) {}
void AddWords() {}
void LookUpWords(char) {}
std::string FoldCase(const std::string& text) { return text; }
