#!/usr/bin/python3
"""Decodes an OTLP/HTTP JSON logs export request, read from standard input, with the
official OpenTelemetry protobuf definitions compiled into the folder given as the first
argument (protoc --python_out), strictly: a field the definitions do not have fails.
Prints the decoded message as JSON with the definitions' own field names, or why it
could not be decoded on standard error with exit status 1."""

import sys

sys.path.insert(0, sys.argv[1])

from google.protobuf import json_format  # noqa: E402
from opentelemetry.proto.collector.logs.v1 import logs_service_pb2  # noqa: E402

request = logs_service_pb2.ExportLogsServiceRequest()
try:
    json_format.Parse(sys.stdin.read(), request, ignore_unknown_fields=False)
except json_format.ParseError as error:
    print(error, file=sys.stderr)
    sys.exit(1)
print(json_format.MessageToJson(request, preserving_proto_field_name=True))
