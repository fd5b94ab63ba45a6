#include "storage/FilesXml.h"
