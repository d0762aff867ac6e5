// The formula evaluator: TLex (scanner) and TYacc (parser that evaluates while it reduces).
#pragma once
