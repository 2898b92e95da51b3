// The bug report: opening it with its attachments, its JSON and the outbox.

#include "game/bug_report.h"

#include "game/game.h"

namespace bkn {

namespace bug_report {

std::vector<std::string> wrapText(std::string_view, float, float) { return {""}; }

}  // namespace bug_report

void appendFiltered(std::string&, std::string_view, size_t, bool) {}

bool contactPlausible(std::string_view contact) { return contact.empty(); }

std::string base64Encode(std::string_view) { return {}; }

void Game::openBugReport() {}

void Game::closeBugReport() {}

void Game::bugReportJson() {}

}  // namespace bkn
