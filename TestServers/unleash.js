// Starts the feature-flag server for the tests, configured by the environment the test
// gives it (DATABASE_URL, HTTP_HOST, HTTP_PORT, the INIT_*_API_TOKENS), and prints
// "ready" once it serves. It asks nothing of the internet: no version check, no telemetry.
process.env.CHECK_VERSION = 'false';
process.env.SEND_TELEMETRY = 'false';
process.env.LOG_LEVEL = process.env.LOG_LEVEL || 'warn';

const unleash = require('unleash-server');

unleash
  .start({})
  .then(() => console.log('ready'))
  .catch((error) => {
    console.error(error);
    process.exit(1);
  });
