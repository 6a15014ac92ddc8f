#include <Message.h>

BMessage::~BMessage() = default;
