// The author's contact details, one value for every place that shows them.
#pragma once

#define FLIP_CONTACT_EMAIL "zarvo@example.com"
#define FLIP_CONTACT_MESSENGER "20091015"
