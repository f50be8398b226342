"""The failures a Python test finds, and its verdict."""


class Failures:
    def __init__(self):
        self.messages = []

    def add(self, message):
        self.messages.append(message)

    def check(self, condition, message):
        """Records MESSAGE unless CONDITION holds; returns CONDITION."""
        if not condition:
            self.add(message)
        return condition

    def verdict(self, what):
        """Prints every failure and one line on WHAT; the exit status."""
        for message in self.messages:
            print('FAILED: ' + message)
        count = len(self.messages)
        print('%s: %s' % (what, 'passed' if count == 0 else '%d failures' % count))
        return 1 if count else 0
