#!/usr/bin/env python3
"""The include graph of console/: no loop, the parser and the seam lean on
nothing of the Unix layer, and the Unix layer reaches the parser only through
its public headers. A header and its source are one node."""
import os
import re
import sys

# What the parser shows its users: the entry, the reader's buffer and the
# state they carry (with the replies it notes), and where each record came
# from. The rest is its own.
PARSER_PUBLIC = {
    'console/parser/input_parser',
    'console/parser/input_origin',
    'console/parser/reader_buffer',
    'console/parser/parser_state',
    'console/parser/parse_status',
}

INCLUDE = re.compile(r'\s*#\s*include\s+"(console/[^"]+)"')


def read_graph(root):
    graph = {}
    for folder, _, names in os.walk(os.path.join(root, 'console')):
        for name in names:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            node = os.path.relpath(os.path.splitext(path)[0], root)
            targets = graph.setdefault(node, set())
            with open(path, encoding='utf-8') as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if match:
                        target = os.path.splitext(match.group(1))[0]
                        if target != node:
                            targets.add(target)
    return graph


def find_loops(graph):
    loops, state, path = [], {}, []

    def visit(node):
        state[node] = 'open'
        path.append(node)
        for target in sorted(graph.get(node, ())):
            if state.get(target) == 'open':
                loops.append(path[path.index(target):] + [target])
            elif target not in state:
                visit(target)
        path.pop()
        state[node] = 'done'

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return loops


def main():
    graph = read_graph(sys.argv[1])
    faults = [' -> '.join(loop) for loop in find_loops(graph)]
    for node, targets in sorted(graph.items()):
        for target in sorted(targets):
            leans_on_unix = target.startswith('console/unix/')
            if leans_on_unix and (node.startswith('console/parser/') or node == 'console/console_api'):
                faults.append(f'{node} -> {target}')
            internal = target.startswith('console/parser/') and target not in PARSER_PUBLIC
            if internal and node.startswith('console/unix/'):
                faults.append(f'{node} -> {target} (not one of the parser\'s public headers)')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
