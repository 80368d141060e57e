#include "Support/RecordingViewController.h"
