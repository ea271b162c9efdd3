/*
 * A null name is stored as empty; messages received are ignored.
 */
#include <Handler.h>

BHandler::BHandler(const char* name) : fName(name != nullptr ? name : "") {}

BHandler::~BHandler() = default;

void BHandler::MessageReceived(BMessage* /*message*/) {}
